/*
 * A single-line text entry widget that keeps its text, caret and selection in a LineEditModel
 * (model_) and lays out, in layout_, only a stretch of the text around the caret, starting at
 * shownFrom_. Keys, mouse, drops, input methods and assistive technology change the model through
 * edit(). Moves and selections call settle() directly. settle() takes the model's notices, lays
 * the text out again, emits the signals, reports to accessibility and schedules a repaint.
 * paintEvent works out the horizontal scroll before it draws. Model positions are turned into
 * layout positions by subtracting shownFrom_.
 */
#include "EntryField.h"

#include "HoverFrame.h"
#include "TextSplit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextOption>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace quorvane {

namespace {

// The line edit's room between its content rectangle and the text.
constexpr int HorizontalMargin = 2;

// Around the caret, this many pixels' worth of characters (at one pixel each, the narrowest a
// drawn character can be) are laid out on either side, which always covers what is on screen.
constexpr int LaidOutBeyondWidth = 64;

// How many moves on either side of the caret an input method is told of.
constexpr qsizetype SurroundingReach = 1024;

// Clamps to 0..INT_MAX for Qt calls that take an int: 3,000,000,000 becomes 2147483647 and -5
// becomes 0.
int toInt(qsizetype v) {
    return int(std::clamp<qsizetype>(v, 0, INT_MAX));
}

// What the line edit shows for the text it holds: control characters and line separators as
// blanks.
QString shownText(QStringView text) {
    // Characters are swapped one for one and tab (0x09) is kept, so a position in the shown string
    // is the same position in the text.
    QString out = text.toString();
    for (QChar& c : out)
        if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return out;
}

// A key whose text a line edit types.
bool typesText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // Format characters such as direction marks type even with Ctrl held. Other characters need no
    // Ctrl, or else the key is a shortcut and types nothing.
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    if (event->modifiers() == Qt::ControlModifier ||
        event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    // A character beyond the BMP arrives as a high and a low surrogate, and types only as the
    // complete pair.
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

// Under the Windows keyboard scheme Left and Right with a selection move from the caret; the
// other schemes (which all bind Ctrl+K, unlike Windows) go to the selection's ends.
bool windowsKeys() {
    // Worked out on the first call and kept for the rest of the run.
    static const bool windows = QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty();
    return windows;
}

// Translated in QLineEdit's context, so Qt's own translations apply. The tab puts the platform's
// shortcut text in the menu's shortcut column.
QString withShortcut(const char* text, QKeySequence::StandardKey key) {
    return QCoreApplication::translate("QLineEdit", text) + u'\t' +
           QKeySequence(key).toString(QKeySequence::NativeText);
}

// An action whose theme has no icon of that name stays without one.
void setThemeIcon(QAction* action, const QString& name) {
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull())
        action->setIcon(icon);
}

} // namespace

EntryField::EntryField(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // The LineEdit control type lets the style space this widget as it spaces line edits.
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setBackgroundRole(QPalette::Base);
    // Key compression can merge fast typing into one key event with longer text, which processKey
    // inserts whole.
    setAttribute(Qt::WA_KeyCompression);
    // Tracking brings moves without a button, so mouseMoved is emitted on hover too.
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::IBeamCursor);
    // Laid out at once, so the layout has a line before the first paint or positionAt.
    layOut();
}

EntryField::~EntryField() = default;

// ---- the line edit's operations ---------------------------------------------------------------

void EntryField::setText(QStringView text) {
    // Equal text returns before edit, so no settle runs and no signal is emitted.
    if (text == model_.text())
        return;
    edit([&](LineEditModel& m) { m.setText(text); });
}

// Moves and selections call settle directly. Only text changes go through edit, which first sets
// change recording.
void EntryField::setCursorPosition(qsizetype position) {
    model_.setCursorPosition(position);
    settle();
}

qsizetype EntryField::selectionLength() const {
    // -1 when nothing is selected, never 0.
    return model_.hasSelectedText() ? model_.selectionEnd() - model_.selectionStart() : -1;
}

void EntryField::setSelection(qsizetype start, qsizetype length) {
    model_.setSelection(start, length);
    settle();
}

void EntryField::selectAll() {
    model_.selectAll();
    settle();
}

void EntryField::deselect() {
    model_.deselect();
    settle();
}

void EntryField::home(bool mark) {
    model_.home(mark);
    settle();
}

void EntryField::end(bool mark) {
    model_.end(mark);
    settle();
}

void EntryField::insert(const QString& text) {
    edit([&](LineEditModel& m) { m.insert(text); });
}

void EntryField::backspace() {
    edit([&](LineEditModel& m) { m.backspace(); });
}

void EntryField::del() {
    edit([&](LineEditModel& m) { m.del(); });
}

void EntryField::cut() {
    if (!model_.hasSelectedText())
        return;
    // The copy comes first, while the selected text still exists. Without a selection, nothing
    // happens and the clipboard keeps its contents.
    copy();
    del();
}

void EntryField::copy() const {
    if (model_.hasSelectedText())
        QGuiApplication::clipboard()->setText(model_.selectedText());
}

void EntryField::paste() {
    edit([&](LineEditModel& m) { m.paste(QGuiApplication::clipboard()->text()); });
}

void EntryField::undo() {
    edit([&](LineEditModel& m) { m.undo(); });
}

void EntryField::redo() {
    edit([&](LineEditModel& m) { m.redo(); });
}

QMenu* EntryField::createStandardContextMenu() {
    // The menu is a child of the field. contextMenuEvent sets it to delete itself on close.
    auto* menu = new QMenu(this);
    // Named as a line edit's standard menu is.
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    QAction* a = menu->addAction(withShortcut("&Undo", QKeySequence::Undo));
    a->setEnabled(model_.isUndoAvailable());
    setThemeIcon(a, QStringLiteral("edit-undo"));
    connect(a, &QAction::triggered, this, &EntryField::undo);
    a = menu->addAction(withShortcut("&Redo", QKeySequence::Redo));
    a->setEnabled(model_.isRedoAvailable());
    setThemeIcon(a, QStringLiteral("edit-redo"));
    connect(a, &QAction::triggered, this, &EntryField::redo);
    menu->addSeparator();
    a = menu->addAction(withShortcut("Cu&t", QKeySequence::Cut));
    a->setEnabled(model_.hasSelectedText());
    setThemeIcon(a, QStringLiteral("edit-cut"));
    connect(a, &QAction::triggered, this, &EntryField::cut);
    a = menu->addAction(withShortcut("&Copy", QKeySequence::Copy));
    a->setEnabled(model_.hasSelectedText());
    setThemeIcon(a, QStringLiteral("edit-copy"));
    connect(a, &QAction::triggered, this, &EntryField::copy);
    a = menu->addAction(withShortcut("&Paste", QKeySequence::Paste));
    // Decided from the clipboard as the menu is built. The state is not checked again while the
    // menu is open.
    a->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    setThemeIcon(a, QStringLiteral("edit-paste"));
    connect(a, &QAction::triggered, this, &EntryField::paste);
    // Delete carries no shortcut text, unlike the entries above it.
    a = menu->addAction(QCoreApplication::translate("QLineEdit", "Delete"));
    a->setEnabled(!model_.text().isEmpty() && model_.hasSelectedText());
    setThemeIcon(a, QStringLiteral("edit-delete"));
    connect(a, &QAction::triggered, this,
            [this] { edit([](LineEditModel& m) { m.deleteSelection(); }); });
    menu->addSeparator();
    a = menu->addAction(withShortcut("Select All", QKeySequence::SelectAll));
    // Disabled for empty text, and when the whole text is already selected.
    a->setEnabled(!model_.text().isEmpty() && !model_.allSelected());
    connect(a, &QAction::triggered, this, &EntryField::selectAll);
    return menu;
}

// ---- keys -------------------------------------------------------------------------------------

bool EntryField::event(QEvent* event) {
    // Accepting the override sends the key to keyPressEvent instead of a window shortcut. Ignoring
    // it lets the shortcut fire.
    if (event->type() == QEvent::ShortcutOverride) {
        shortcutOverride(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

// The keys the field takes before the window's shortcuts see them.
void EntryField::shortcutOverride(QKeyEvent* ke) const {
    using K = QKeySequence;
    // These standard keys are always claimed. Matching stops at the first one found.
    for (const K::StandardKey key : {K::Copy,
                                     K::MoveToNextWord,
                                     K::MoveToPreviousWord,
                                     K::MoveToStartOfLine,
                                     K::MoveToEndOfLine,
                                     K::MoveToStartOfDocument,
                                     K::MoveToEndOfDocument,
                                     K::SelectNextWord,
                                     K::SelectPreviousWord,
                                     K::SelectStartOfLine,
                                     K::SelectEndOfLine,
                                     K::SelectStartOfBlock,
                                     K::SelectEndOfBlock,
                                     K::SelectStartOfDocument,
                                     K::SelectAll,
                                     K::SelectEndOfDocument,
                                     K::Paste,
                                     K::Cut,
                                     K::Redo,
                                     K::Undo,
                                     K::DeleteCompleteLine}) {
        if (ke->matches(key)) {
            ke->accept();
            return;
        }
    }
    // Only bare, Shift-only or keypad-only keys reach this test. Qt key codes below Key_Escape are
    // character keys, so a letter typed here wins over a window shortcut on the same letter.
    if (ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::ShiftModifier ||
        ke->modifiers() == Qt::KeypadModifier) {
        if (ke->key() < Qt::Key_Escape) {
            ke->accept();
            return;
        }
        switch (ke->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            ke->accept();
            return;
        default:
            break;
        }
    }
    ke->ignore();
}

void EntryField::keyPressEvent(QKeyEvent* event) {
    // processKey works on model_ directly, inside edit, so its changes are recorded and settled as
    // one edit.
    bool known = false;
    edit([&](LineEditModel&) { known = processKey(event); });
    if (known) {
        // The blink restarts only for a key the field handled, which keeps the caret lit while
        // typing.
        restartBlinking();
        event->accept();
    } else {
        event->ignore();
    }
}

// The line edit's keys, in the order it tries them. False for a key that it leaves to others.
bool EntryField::processKey(QKeyEvent* event) {
    using K = QKeySequence;
    LineEditModel& m = model_;
    // Any pending preedit is committed, and the key goes back unhandled, so the parent widget
    // receives it.
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        QGuiApplication::inputMethod()->commit();
        return false;
    }
    // The order of tests matters: the first standard key that matches wins, and bare Backspace
    // comes only after every delete-word binding.
    const auto is = [event](K::StandardKey key) { return event->matches(key); };
    bool known = true;
    if (is(K::Undo)) {
        m.undo();
    } else if (is(K::Redo)) {
        m.redo();
    } else if (is(K::SelectAll)) {
        m.selectAll();
    } else if (is(K::Copy)) {
        copy();
    } else if (is(K::Paste)) {
        // Ctrl+Shift+Insert pastes the selection clipboard where the platform has one, otherwise
        // the ordinary clipboard.
        const bool selection = event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               event->key() == Qt::Key_Insert &&
                               QGuiApplication::clipboard()->supportsSelection();
        m.paste(QGuiApplication::clipboard()->text(selection ? QClipboard::Selection
                                                             : QClipboard::Clipboard));
    } else if (is(K::Cut)) {
        if (m.hasSelectedText()) {
            copy();
            m.del();
        }
    } else if (is(K::DeleteEndOfLine)) {
        // Caret to end is selected, copied and deleted, so the removed text ends up on the
        // clipboard.
        m.setSelection(m.cursor(), m.size() - m.cursor());
        copy();
        m.del();
    } else if (is(K::MoveToStartOfLine) || is(K::MoveToStartOfBlock)) {
        m.home(false);
    } else if (is(K::MoveToEndOfLine) || is(K::MoveToEndOfBlock)) {
        m.end(false);
    } else if (is(K::SelectStartOfLine) || is(K::SelectStartOfBlock)) {
        m.home(true);
    } else if (is(K::SelectEndOfLine) || is(K::SelectEndOfBlock)) {
        m.end(true);
    } else if (is(K::MoveToNextChar)) {
        // Example: with 2..5 selected and the caret at 2, Right leaves the caret at the
        // selection's end, 5. Under the Windows scheme, cursorForward takes one step from 2
        // instead.
        if (m.hasSelectedText() && !windowsKeys())
            m.moveCursor(m.selectionEnd(), false);
        else
            m.cursorForward(false, 1);
    } else if (is(K::SelectNextChar)) {
        m.cursorForward(true, 1);
    } else if (is(K::MoveToPreviousChar)) {
        if (m.hasSelectedText() && !windowsKeys())
            m.moveCursor(m.selectionStart(), false);
        else
            m.cursorForward(false, -1);
    } else if (is(K::SelectPreviousChar)) {
        m.cursorForward(true, -1);
    } else if (is(K::MoveToNextWord)) {
        m.cursorWordForward(false);
    } else if (is(K::MoveToPreviousWord)) {
        m.cursorWordBackward(false);
    } else if (is(K::SelectNextWord)) {
        m.cursorWordForward(true);
    } else if (is(K::SelectPreviousWord)) {
        m.cursorWordBackward(true);
    } else if (is(K::Delete)) {
        m.del();
    } else if (is(K::DeleteEndOfWord)) {
        // The selection grows or shrinks to the word's end, and what it then holds goes.
        m.cursorWordForward(true);
        if (m.hasSelectedText())
            m.del();
    } else if (is(K::DeleteStartOfWord)) {
        m.cursorWordBackward(true);
        if (m.hasSelectedText())
            m.del();
    } else if (is(K::DeleteCompleteLine)) {
        m.setSelection(0, m.size());
        copy();
        m.del();
    } else if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Backspace) {
            m.cursorWordBackward(true);
            m.del();
        } else {
            known = false;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        m.backspace();
    } else {
        known = false;
    }
    // Direction keys count as handled, so they never insert their text.
    if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R)
        known = true;
    // Only a key the field did not handle may type. Its insertion returns before the selection
    // clipboard is updated.
    if (!known && typesText(event)) {
        m.insert(event->text());
        return true;
    }
    // After a handled key, the selection clipboard mirrors the current selection, on platforms
    // that have one.
    if (known && QGuiApplication::clipboard()->supportsSelection() && m.hasSelectedText())
        QGuiApplication::clipboard()->setText(m.selectedText(), QClipboard::Selection);
    return known;
}

// ---- input methods ----------------------------------------------------------------------------

void EntryField::inputMethodEvent(QInputMethodEvent* event) {
    edit([&](LineEditModel& m) {
        // The replacement range is relative to the caret and is handed to the model with the
        // committed text. The preedit is not in the model; layOut shows it through setPreeditArea.
        m.commitInput(event->commitString(), event->replacementStart(), event->replacementLength());
        preedit_ = event->preeditString();
        // The preedit caret defaults to the preedit's end unless a Cursor attribute places it.
        // This is set inside the change so that settle's layOut already sees the new preedit.
        preeditCursor_ = int(preedit_.size());
        for (const QInputMethodEvent::Attribute& a : event->attributes())
            if (a.type == QInputMethodEvent::Cursor)
                preeditCursor_ = a.start;
    });
    event->accept();
}

QVariant EntryField::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle: {
        auto* self = const_cast<EntryField*>(this);
        QRect r = self->characterRect(model_.cursor());
        // The rect covers the character after the caret. Here it narrows to the caret's own width.
        r.setWidth(cursorWidth());
        return r;
    }
    case Qt::ImAnchorRectangle: {
        auto* self = const_cast<EntryField*>(this);
        // The anchor is the selection end opposite the caret, or the caret itself when nothing is
        // selected.
        const qsizetype anchor = !model_.hasSelectedText() ? model_.cursor()
                                 : model_.cursor() == model_.selectionStart()
                                     ? model_.selectionEnd()
                                     : model_.selectionStart();
        return self->characterRect(anchor);
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Counted from surroundingFrom, like ImSurroundingText. With the caret at 5000, the
        // stretch starts at 3976, so 1024 is reported.
        return QVariant(toInt(model_.cursor() - surroundingFrom()));
    case Qt::ImSurroundingText:
        return model_.text().sliced(surroundingFrom(), surroundingTo() - surroundingFrom());
    case Qt::ImCurrentSelection:
        return model_.selectedText();
    case Qt::ImMaximumTextLength:
        // No length limit is reported.
        return QVariant(INT_MAX);
    case Qt::ImAnchorPosition: {
        const qsizetype anchor = !model_.hasSelectedText() ? model_.cursor()
                                 : model_.cursor() == model_.selectionStart()
                                     ? model_.selectionEnd()
                                     : model_.selectionStart();
        // A selection may reach past the stretch, so the anchor is clamped into it. Example: all
        // of 10000 units selected, caret at 10000: the anchor 0 clamps to 8976 and reports 0.
        return QVariant(
            toInt(std::clamp(anchor, surroundingFrom(), surroundingTo()) - surroundingFrom()));
    }
    case Qt::ImReadOnly:
        return false;
    case Qt::ImTextBeforeCursor:
        return model_.text().sliced(surroundingFrom(), model_.cursor() - surroundingFrom());
    case Qt::ImTextAfterCursor:
        return model_.text().sliced(model_.cursor(), surroundingTo() - model_.cursor());
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// An input method is told of the moves around the caret, not of a history of megabytes on
// every keystroke; positions it is given count from the start of that stretch.
qsizetype EntryField::surroundingFrom() const {
    // At most SurroundingReach units on each side. With the caret at 100 in a 5000-unit text, the
    // stretch runs from 0 to 1124.
    return std::max<qsizetype>(0, model_.cursor() - SurroundingReach);
}

qsizetype EntryField::surroundingTo() const {
    return std::min(model_.size(), model_.cursor() + SurroundingReach);
}

// ---- mouse ------------------------------------------------------------------------------------

void EntryField::mousePressEvent(QMouseEvent* event) {
    // A right press leaves caret and selection alone for the context menu. A middle press does
    // move the caret, and mouseReleaseEvent pastes there.
    if (event->button() == Qt::RightButton)
        return;
    // A third press within the double-click interval, and within drag distance of the double
    // click, selects everything.
    if (tripleClick_.isActive() &&
        (event->position().toPoint() - tripleClickAt_).manhattanLength() <
            QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    model_.moveCursor(positionAt(event->position().toPoint()), mark);
    settle();
}

void EntryField::mouseMoveEvent(QMouseEvent* event) {
    // mouseMoved is emitted only inside the hover frame's border, when one is shown.
    const int m = hoverFrame_ ? HoverFrameWidth : 0;
    if (rect().adjusted(m, m, -m, -m).contains(event->position().toPoint()))
        Q_EMIT mouseMoved();
    // A move with the left button held extends the selection from the pressed position.
    if (event->buttons() & Qt::LeftButton) {
        model_.moveCursor(positionAt(event->position().toPoint()), true);
        settle();
    }
}

void EntryField::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a selection clipboard, release does nothing: no selection is published and
    // middle-click pastes nothing.
    if (!clipboard->supportsSelection())
        return;
    if (event->button() == Qt::LeftButton) {
        if (model_.hasSelectedText())
            clipboard->setText(model_.selectedText(), QClipboard::Selection);
    } else if (event->button() == Qt::MiddleButton) {
        // The middle press already put the caret at the clicked point. The selection is cleared
        // and the selection clipboard's text goes in there.
        edit([clipboard](LineEditModel& m) {
            m.deselect();
            m.paste(clipboard->text(QClipboard::Selection));
        });
    }
}

void EntryField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    model_.selectWordAt(positionAt(event->position().toPoint()));
    settle();
    // The timer runs for one double-click interval and is stopped in timerEvent. While it runs,
    // mousePressEvent treats a press as a triple click.
    tripleClick_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    tripleClickAt_ = event->position().toPoint();
}

void EntryField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup does not block. The menu deletes itself once closed.
    menu->popup(event->globalPos());
}

// ---- drops ------------------------------------------------------------------------------------

void EntryField::dragEnterEvent(QDragEnterEvent* event) {
    // Only plain text drags are accepted.
    if (event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        event->acceptProposedAction();
}

void EntryField::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        event->ignore();
        return;
    }
    // The model's own caret follows the drag. dropCaret_ makes it drawn even without focus, and
    // the caret stays moved if the drag leaves.
    model_.moveCursor(positionAt(event->position().toPoint()), false);
    dropCaret_ = true;
    settle();
    event->acceptProposedAction();
}

void EntryField::dragLeaveEvent(QDragLeaveEvent*) {
    dropCaret_ = false;
    update();
}

void EntryField::dropEvent(QDropEvent* event) {
    const QString str = event->mimeData()->text();
    dropCaret_ = false;
    // Data without text is refused. update clears the drop caret that was drawn.
    if (str.isNull()) {
        event->ignore();
        update();
        return;
    }
    event->acceptProposedAction();
    // Moving to the drop point and inserting make up one edit, so settle reports them together.
    edit([&](LineEditModel& m) {
        m.moveCursor(positionAt(event->position().toPoint()), false);
        m.insert(str);
    });
}

// ---- focus, timers, style ---------------------------------------------------------------------

void EntryField::focusInEvent(QFocusEvent* event) {
    // A line edit selects all its text when the focus comes by Tab or a shortcut; this field
    // keeps the caret and selection as they are, however the focus comes.
    restartBlinking();
    // The input method is asked for everything again, since caret and text may have changed while
    // the field was unfocused.
    QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    update();
    QWidget::focusInEvent(event);
}

void EntryField::focusOutEvent(QFocusEvent* event) {
    // The selection survives losing focus to another window or a popup, such as this field's
    // context menu, so the menu's actions still act on it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        model_.deselect();
        settle();
    }
    // Stopping the blink hides the caret, because paintEvent draws it only with focus or during a
    // drag.
    blink_.stop();
    update();
    QWidget::focusOutEvent(event);
}

void EntryField::timerEvent(QTimerEvent* event) {
    if (event->timerId() == blink_.timerId()) {
        // Each tick flips the caret, so it is lit for half of each flash cycle.
        caretOn_ = !caretOn_;
        update();
    } else if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else {
        QWidget::timerEvent(event);
    }
}

void EntryField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The layout takes its font in layOut, and lineRect depends on the style, so both changes need
    // a new layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layOut();
        update();
    }
}

void EntryField::restartBlinking() {
    caretOn_ = true;
    // cursorFlashTime is a full on-and-off cycle, so 1000 ms flips the caret every 500 ms. A time
    // below 2 means no blinking, and the caret stays lit.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash >= 2)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    update();
}

void EntryField::setHoverFrame(bool on) {
    if (on == hoverFrame_)
        return;
    hoverFrame_ = on;
    update();
    // The frame narrows the text rectangle by HoverFrameWidth on each side, which moves the caret
    // rect reported to input methods.
    updateMicroFocus();
}

// ---- layout and painting ----------------------------------------------------------------------

QSize EntryField::sizeHint() const {
    const QFontMetrics fm(font());
    const int m = 2 * (hoverFrame_ ? HoverFrameWidth : 0);
    // Example: font height 16, 'x' advance 7, no hover frame: 18 high and 123 wide, before the
    // style adds its own frame.
    const int h = std::max(fm.height(), 14) + 2 + m;
    const int w = fm.horizontalAdvance(u'x') * 17 + 4 + m;
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.lineWidth = 0;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), this);
}

QRect EntryField::lineRect() const {
    QStyleOptionFrame panel;
    panel.initFrom(this);
    // The same panel options as paintEvent, so hit testing and drawing use one rectangle.
    panel.rect = contentsRect();
    panel.lineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    const int m = hoverFrame_ ? HoverFrameWidth : 0;
    const QRect r = style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                        .marginsRemoved(QMargins(m, m, m, m));
    const int height = fontMetrics().height();
    // The line is centred vertically, and an odd leftover goes above. With r.height 22 and font
    // height 15, top is r.y + 4.
    const int top = r.y() + (r.height() - height + 1) / 2;
    return {r.x() + HorizontalMargin, top, r.width() - 2 * HorizontalMargin, height};
}

int EntryField::cursorWidth() const {
    QStyleOptionFrame opt;
    opt.initFrom(this);
    return style()->pixelMetric(QStyle::PM_TextCursorWidth, &opt, this);
}

// Lays out the moves within reach of the caret. The stretch laid out moves only when the caret
// comes near one of its ends, and the scrolling is carried over in its pixels, so the moves on
// screen stay where they are, as in a line edit that holds them all.
void EntryField::layOut() {
    const QString& text = model_.text();
    const qsizetype n = text.size();
    const qsizetype c = model_.cursor();
    // Example: width 200 gives reach 264. The stretch runs from 'from' to 'from + 528', and is
    // moved only when the caret leaves from+132..from+396. With shownFrom_ 0 and the caret at
    // 1000, the new stretch is 736..1264.
    const qsizetype reach = std::max(lineRect().width(), 1) + LaidOutBeyondWidth;
    qsizetype from = std::clamp<qsizetype>(shownFrom_, 0, n);
    if (c < from + reach / 2 || c > from + 3 * reach / 2)
        from = std::max<qsizetype>(0, c - reach);
    const qsizetype to = std::min(n, from + 2 * reach);
    if (from != shownFrom_) {
        const qsizetype oldLength = layout_.text().size();
        const qsizetype shift = from - shownFrom_;
        // The old layout gives the pixel width of the dropped part, so scroll_ drops by that much
        // and the text still on screen stays put. If the new start lies outside the old text,
        // scroll_ is left as is for scrollToCursor to correct.
        if (shift > 0 && shift <= oldLength && layout_.lineCount() > 0)
            scroll_ -= layout_.lineAt(0).cursorToX(int(shift));
        shownFrom_ = from;
    }
    // Laid out again on every call, even when the stretch is unchanged, because text, font or
    // preedit may have changed.
    layout_.setText(shownText(QStringView(text).sliced(from, to - from)));
    layout_.setFont(font());
    QTextOption option;
    // Trailing blanks count toward the width, so a caret after them is placed past them.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    if (preedit_.isEmpty())
        layout_.setPreeditArea(-1, QString());
    else
        layout_.setPreeditArea(int(c - from), preedit_);
    layout_.beginLayout();
    // One line with no width set, so nothing wraps.
    layout_.createLine();
    layout_.endLayout();
}

// The line edit's horizontal scrolling, worked out as it paints: the text starts at the left
// while it fits, and is otherwise scrolled just enough to keep the caret in view, with no room
// after the text's end. Until the next paint, points map to positions as they were drawn.
void EntryField::scrollToCursor() {
    const QTextLine line = layout_.lineAt(0);
    const int width = lineRect().width();
    const qsizetype n = model_.size();
    const bool reachesStart = shownFrom_ == 0;
    const bool reachesEnd = shownFrom_ + layout_.text().size() == n;
    // The caret's x includes its offset within any preedit.
    const qreal cix = std::round(line.cursorToX(int(model_.cursor() - shownFrom_) +
                                                (preedit_.isEmpty() ? 0 : preeditCursor_)));
    // The extra pixel leaves room for a caret after the last character.
    const qreal used = std::round(line.naturalTextWidth()) + 1;
    // Example: width 100, text 300 wide, caret at 250, scroll 0. The caret is past the right edge,
    // so scroll becomes 151 and the caret is drawn at x 99.
    if (reachesStart && reachesEnd && used <= width)
        scroll_ = 0;
    else if (cix - scroll_ >= width)
        scroll_ = cix - width + 1;
    else if (cix - scroll_ < 0 && (!reachesEnd || scroll_ < used))
        scroll_ = cix;
    else if (reachesEnd && used - scroll_ < width)
        scroll_ = used - width + 1;
    else if (reachesStart)
        scroll_ = std::max<qreal>(0, scroll_);
}

QPoint EntryField::textOrigin() const {
    const QRect lr = lineRect();
    // The shift keeps the baseline one font ascent below the line's top, even when the laid-out
    // line's ascent differs.
    const int ascent = layout_.lineCount() > 0 ? qRound(layout_.lineAt(0).ascent()) : 0;
    return lr.topLeft() - QPoint(qRound(scroll_), ascent - fontMetrics().ascent());
}

void EntryField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = contentsRect();
    panel.lineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);

    const int m = hoverFrame_ ? HoverFrameWidth : 0;
    const QRect r = style()
                        ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                        .marginsRemoved(QMargins(m, m, m, m));
    // The clip is restored before the hover frame is painted, so the frame can lie outside the
    // text rectangle.
    p.save();
    p.setClipRect(r);
    scrollToCursor();
    const QPoint origin = textOrigin();
    const QPalette pal = palette();
    p.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    // The selection is cut to the laid-out stretch. Example: selection 0..2000 with 736..1264
    // shown highlights local 0..528.
    if (model_.hasSelectedText()) {
        const qsizetype shownTo = shownFrom_ + layout_.text().size();
        const qsizetype a = std::max(model_.selectionStart(), shownFrom_);
        const qsizetype b = std::min(model_.selectionEnd(), shownTo);
        if (a < b) {
            QTextLayout::FormatRange o;
            o.start = int(a - shownFrom_);
            o.length = int(b - a);
            o.format.setBackground(pal.brush(QPalette::Highlight));
            o.format.setForeground(pal.brush(QPalette::HighlightedText));
            selections.append(o);
        }
    }
    layout_.draw(&p, origin, selections, r);
    // The caret is drawn while focused, or while a drag hovers over the field.
    if ((hasFocus() || dropCaret_) && caretOn_) {
        const int at =
            int(model_.cursor() - shownFrom_) + (preedit_.isEmpty() ? 0 : preeditCursor_);
        layout_.drawCursor(&p, origin, at, cursorWidth());
    }
    p.restore();
    if (hoverFrame_)
        paintHoverFrame(*this);
}

QRect EntryField::characterRect(qsizetype position) {
    const qsizetype local = position - shownFrom_;
    // Positions outside the laid-out stretch give an empty rect. The accessible wrapper passes
    // that on as QRect().
    if (local < 0 || local > layout_.text().size() || layout_.lineCount() == 0)
        return {};
    const QTextLine line = layout_.lineAt(0);
    const QPoint origin = textOrigin();
    const qreal x = line.cursorToX(int(local));
    // At least one pixel wide. At the text's end, where no next character exists, the width is 1.
    const qreal next = local < layout_.text().size() ? line.cursorToX(int(local) + 1) : x;
    return QRect(origin.x() + qRound(x), origin.y() + qRound(line.y()),
                 std::max(1, qRound(next - x)), qRound(line.height()));
}

qsizetype EntryField::positionAt(QPoint point) {
    if (layout_.lineCount() == 0)
        return shownFrom_;
    // xToCursor gives the nearest position in the stretch, so points beyond either end map to the
    // stretch's ends.
    const int local = layout_.lineAt(0).xToCursor(point.x() - textOrigin().x());
    return shownFrom_ + local;
}

// Every edit goes through here: assistive technology is told of the changes only while it
// listens, so the model records them only then.
void EntryField::edit(const std::function<void(LineEditModel&)>& change) {
    // Recording is set again before each edit, following whether assistive technology is active
    // right now.
    model_.setRecordingChanges(QAccessible::isActive());
    change(model_);
    settle();
}

// ---- reports ----------------------------------------------------------------------------------

void EntryField::settle() {
    // lastCursor_ keeps the caret's earlier position for cursorPositionChanged.
    const LineEditNotices notices = model_.takeNotices();
    const qsizetype from = lastCursor_;
    lastCursor_ = model_.cursor();
    // Laid out before any signal, so slots that ask for positions or rects see the new layout.
    layOut();
    if (notices.textChanged)
        Q_EMIT textChanged(model_.text());
    if (notices.selectionChanged)
        Q_EMIT selectionChanged();
    if (notices.cursorMoved)
        Q_EMIT cursorPositionChanged(from, model_.cursor());
    reportToAccessibility(notices);
    // Repaint and micro-focus updates happen only when something changed.
    if (notices.textChanged || notices.selectionChanged || notices.cursorMoved) {
        update();
        updateMicroFocus();
    }
}

void EntryField::reportToAccessibility(const LineEditNotices& notices) {
    // The changes are taken even when nothing listens, so they do not pile up in the model.
    const std::vector<LineEditChange> changes = model_.takeChanges();
    if (!QAccessible::isActive())
        return;
    for (const LineEditChange& change : changes) {
        // A change is an insert, a removal or a replacement. One with nothing inserted or removed
        // sends no event.
        if (change.removed.isEmpty() && !change.inserted.isEmpty()) {
            QAccessibleTextInsertEvent e(this, toInt(change.position), change.inserted);
            QAccessible::updateAccessibility(&e);
        } else if (change.inserted.isEmpty() && !change.removed.isEmpty()) {
            QAccessibleTextRemoveEvent e(this, toInt(change.position), change.removed);
            QAccessible::updateAccessibility(&e);
        } else if (!change.inserted.isEmpty()) {
            QAccessibleTextUpdateEvent e(this, toInt(change.position), change.removed,
                                         change.inserted);
            QAccessible::updateAccessibility(&e);
        }
    }
    // A caret move with text selected is reported as a selection event. Without a selection, it is
    // a cursor event.
    if (notices.selectionChanged || (notices.cursorMoved && model_.hasSelectedText())) {
        QAccessibleTextSelectionEvent e(this,
                                        toInt(std::max<qsizetype>(0, model_.selectionStart())),
                                        toInt(std::max<qsizetype>(0, model_.selectionEnd())));
        e.setCursorPosition(toInt(model_.cursor()));
        QAccessible::updateAccessibility(&e);
    } else if (notices.cursorMoved) {
        QAccessibleTextCursorEvent e(this, toInt(model_.cursor()));
        QAccessible::updateAccessibility(&e);
    }
}

// ---- assistive technology ---------------------------------------------------------------------

namespace {

// An editable one-line text, as assistive technology knows a line edit: it reads the whole
// history and writes it as the program does, in capitals.
class EntryFieldAccessible final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
public:
    explicit EntryFieldAccessible(EntryField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    // The two text interfaces are served by this object itself. Any other interface comes from the
    // widget's.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        // Value is the field's whole text. Other texts, such as the name, come from the widget.
        if (t == QAccessible::Value)
            return field()->text();
        QString name = QAccessibleWidget::text(t);
        return name;
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        // Writing goes through EntryField::setText, so it returns early for equal text or else
        // emits textChanged and accessibility events like any edit.
        field()->setText(text);
    }

    // Text.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // Only index 0 exists. Its end is worked out from start plus length, and both stay 0
        // without a selection.
        if (index == 0 && field()->hasSelectedText()) {
            *start = toInt(field()->selectionStart());
            *end = toInt(field()->selectionStart() + field()->selectionLength());
        }
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            field()->deselect();
    }
    void setSelection(int, int start, int end) override {
        // The index is ignored. The length is end minus start.
        field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return toInt(field()->cursorPosition()); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        const QString& t = field()->text();
        // Both ends are clamped to the text. With 10 units, start -3 and end 50 give the whole
        // text, 0..10.
        start = std::clamp(start, 0, toInt(t.size()));
        end = std::clamp(end, start, toInt(t.size()));
        return t.sliced(start, end - start);
    }
    int characterCount() const override { return toInt(field()->text().size()); }
    QRect characterRect(int offset) const override {
        const QRect r = field()->characterRect(offset);
        // Field coordinates are mapped to screen coordinates.
        return r.isEmpty() ? QRect() : QRect(field()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return toInt(field()->positionAt(field()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int end) override {
        // The caret goes to the end first, then to the start, so it finishes at the start. The
        // view scrolls to it on the next paint.
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }
    // No attributes exist, so the range is empty at the offset.
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // Editable text: each edit writes the whole text, as a write from the program.
    void deleteText(int start, int end) override {
        // Each edit builds the new text and hands it to setText whole, which reports it as one
        // change.
        field()->setText(QString(field()->text()).remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override {
        field()->setText(QString(field()->text()).insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override {
        field()->setText(QString(field()->text()).replace(start, end - start, text));
    }

private:
    // Only entryFieldAccessible creates this class, and only for an EntryField.
    EntryField* field() const { return static_cast<EntryField*>(widget()); }
};

} // namespace

QAccessibleInterface* entryFieldAccessible(const QString& className, QObject* object) {
    // Any other object gets null, so Qt goes on to its other factories.
    if (className == QLatin1StringView(EntryField::staticMetaObject.className()))
        if (auto* field = qobject_cast<EntryField*>(object))
            return new EntryFieldAccessible(field);
    return nullptr;
}

} // namespace quorvane
