// Start-up: the window frame on Wayland, the application title and icon, the window with its
// stores, FormCreate, the window shown centred with the focus in the move-history field, then
// the event loop.

#include "Desktop.h"
#include "EntryField.h"
#include "Images.h"
#include "StartupRules.h"
#include "TForm1.h"
#include "TextPaneAccessible.h"
#include "WindowPlacement.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QIcon>

namespace {

QIcon programIcon() {
    QIcon icon;
    for (int size : quorvane::images::programIconSizes)
        icon.addPixmap(QPixmap::fromImage(quorvane::images::programIcon(size)));
    return icon;
}

// Screen readers see the main window as a window, not as a filler, and the bevel line as a
// separator rather than an empty frame.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1StringView(quorvane::app::TForm1::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1StringView("QFrame"))
        if (auto* line = qobject_cast<QFrame*>(object); line && line->frameShape() == QFrame::HLine)
            return new QAccessibleWidget(line, QAccessible::Separator);
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    quorvane::app::chooseWindowFrame(argc, argv);
    QApplication app(argc, argv);
    // Ties the window to the desktop entry, for the taskbar's icon and grouping.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
    quorvane::installAccessibility();
    QAccessible::installFactory(quorvane::entryFieldAccessible);
    QAccessible::installFactory(windowAccessible);
    const QString title = quorvane::app::applicationTitle(QCoreApplication::applicationFilePath());
    QApplication::setWindowIcon(programIcon());

    quorvane::app::TForm1 form(title);
    form.guarded([&form] { form.FormCreate(); });

    quorvane::app::centreOnScreen(form);
    form.show();
    form.activateWindow();
    form.Edit1->setFocus(Qt::ActiveWindowFocusReason);
    return QApplication::exec();
}
