/*
 * Derives the window title from the program's path and gives error-box text a closing full stop.
 */
#include "StartupRules.h"

namespace quorvane::app {

QString applicationTitle(QStringView programPath) {
    const qsizetype slash = std::max(programPath.lastIndexOf(u'/'), programPath.lastIndexOf(u'\\'));
    QStringView name = programPath.sliced(slash + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name = name.first(dot);
    if (name.isEmpty())
        return {};
    // For "C:\bin\QUORVANE.EXE" the name is "QUORVANE" and the title "Quorvane".
    return name.first(1).toString() + name.sliced(1).toString().toLower();
}

QString errorBoxText(QStringView message) {
    QString text = message.toString();
    // Added only when the last character is above '.', so text ending in "!" or ")" stays as it
    // is.
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    return text;
}

} // namespace quorvane::app
