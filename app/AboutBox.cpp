/*
 * Shows the About text in a message box whose only button, OK, answers both Enter and Escape. The
 * copy shortcut beeps and puts a plain-text picture of the box on the clipboard instead of passing
 * the key on: the caption, the text and the button captions, each between lines of 27 dashes.
 * Every showing centres the box on the screen.
 */
#include "AboutBox.h"

#include "WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>

namespace quorvane::app {

AboutBox::AboutBox(const QString& caption, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent) {
    setDefaultButton(QMessageBox::Ok);
    setEscapeButton(QMessageBox::Ok);
}

QString AboutBox::clipboardText() const {
    const QString divider = QString(27, u'-') + QStringLiteral("\r\n");
    QString buttons;
    for (QAbstractButton* b : QMessageBox::buttons())
        buttons += b->text().remove(u'&') + QStringLiteral("   ");
    // Every line of the copy ends with CR LF, the message's own lines too, whatever breaks
    // the message was written with.
    QString message = text();
    // The order matters: CR LF becomes LF first so it is not doubled, then each lone CR becomes
    // LF, then every LF becomes CR LF, so "a\r\nb\rc" ends as "a\r\nb\r\nc".
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    message.replace(u'\r', u'\n');
    message.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return divider + windowTitle() + QStringLiteral("\r\n") + divider + message +
           QStringLiteral("\r\n") + divider + buttons + QStringLiteral("\r\n") + divider;
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::beep();
        QApplication::clipboard()->setText(clipboardText());
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void AboutBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    centreOnScreen(*this);
}

} // namespace quorvane::app
