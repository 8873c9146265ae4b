#include "EntryField.h"

#include "HoverFrame.h"
#include "TextSplit.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace quorvane {

namespace {

// The line edit runs every change through its validator before it reports it, so turning the
// text into capitals here leaves one change with the final text instead of two.
class UpperCaseValidator : public QValidator {
public:
    explicit UpperCaseValidator(QObject* parent) : QValidator(parent) {}

    State validate(QString& input, int&) const override {
        fixup(input);
        return Acceptable;
    }

    void fixup(QString& input) const override {
        QString upper = fieldUpperCase(input);
        if (upper != input)
            input = std::move(upper);
    }
};

} // namespace

EntryField::EntryField(QWidget* parent) : QLineEdit(parent) {
    setValidator(new UpperCaseValidator(this));
    setMaxLength(std::numeric_limits<int>::max());
    // The hover frame, or nothing, is the field's only frame.
    setFrame(false);
    setMouseTracking(true);
    applyFrameMargins();
    // Connected before anyone else, so that whoever hears of a change reads the new history.
    connect(this, &QLineEdit::textChanged, this, &EntryField::keepHistory);
}

void EntryField::keepHistory() {
    history_.truncate(hidden_);
    history_ += QLineEdit::text();
}

void EntryField::setText(const QString& text) {
    if (text == history_)
        return;
    const qsizetype hidden = text.size() > 2 * ShownLength ? text.size() - ShownLength : 0;
    const QString shown = text.sliced(hidden);
    hidden_ = hidden;
    history_ = fieldUpperCase(QStringView(text).first(hidden)) + QLineEdit::text();
    // The line edit reports a write that differs from what it holds in any way, letter case
    // included, even when its validator then gives back the same capitals.
    if (shown != QLineEdit::text())
        QLineEdit::setText(shown);
    else
        Q_EMIT textChanged(shown); // only moves before the shown ones changed
}

// Lets the line edit hold the moves from a little before a history position to the end,
// without a change: the history stays as it is, and so do the cursor and the selection in it.
void EntryField::showAround(qsizetype position) {
    const qsizetype hidden = std::clamp<qsizetype>(
        position - ShownLength / 2, 0, std::max<qsizetype>(history_.size() - ShownLength, 0));
    if (hidden == hidden_)
        return;
    const qsizetype start = hidden_ + (hasSelectedText() ? selectionStart() : cursorPosition());
    const qsizetype length = hasSelectedText() ? selectionLength() : 0;
    const bool cursorAtStart = hasSelectedText() && cursorPosition() == selectionStart();
    {
        const QSignalBlocker quiet(this);
        QLineEdit::setText(history_.sliced(hidden));
        hidden_ = hidden;
        if (length > 0 && cursorAtStart)
            setSelection(int(start - hidden + length), -int(length));
        else if (length > 0)
            setSelection(int(start - hidden), int(length));
        else
            setCursorPosition(int(start - hidden));
    }
}

// Keys that replace or take the selection, when it starts at the first shown move.
bool EntryField::reachesBackOverHidden(QKeyEvent* event) const {
    if (hidden_ == 0 || !hasSelectedText() || selectionStart() != 0)
        return false;
    const QString typed = event->text();
    return (!typed.isEmpty() && typed.front().isPrint()) || event->key() == Qt::Key_Backspace ||
           event->key() == Qt::Key_Delete || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy);
}

void EntryField::keyPressEvent(QKeyEvent* event) {
    if (reachesBackOverHidden(event)) {
        const QString taken = history_.first(hidden_) + selectedText();
        if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))
            QGuiApplication::clipboard()->setText(taken);
        if (event->matches(QKeySequence::Copy))
            return;
        // The hidden moves go with the selection; the line edit then reports the change.
        history_.remove(0, hidden_);
        hidden_ = 0;
        if (event->matches(QKeySequence::Cut)) {
            del();
            return;
        }
    } else if (hidden_ > 0 && cursorPosition() < ShownLength / 4) {
        // Room before the cursor for whatever the key does: Backspace, Left, a word back.
        showAround(hidden_ + cursorPosition());
    }
    QLineEdit::keyPressEvent(event);
}

void EntryField::setHoverFrame(bool on) {
    if (on == hoverFrame_)
        return;
    hoverFrame_ = on;
    applyFrameMargins();
    update();
}

void EntryField::applyFrameMargins() {
    const int m = hoverFrame_ ? HoverFrameWidth : 0;
    setTextMargins(m, m, m, m);
}

void EntryField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (hoverFrame_)
        paintHoverFrame(*this);
}

void EntryField::focusInEvent(QFocusEvent* event) {
    // A line edit selects all its text when the focus comes by Tab or a shortcut; this field
    // keeps the cursor and selection as they are, however the focus comes.
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void EntryField::mouseMoveEvent(QMouseEvent* event) {
    const int m = hoverFrame_ ? HoverFrameWidth : 0;
    if (rect().adjusted(m, m, -m, -m).contains(event->position().toPoint()))
        Q_EMIT mouseMoved();
    QLineEdit::mouseMoveEvent(event);
}

} // namespace quorvane
