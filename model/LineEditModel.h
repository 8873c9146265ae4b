#pragma once

// The move history as the field edits it: the whole text, the caret, the selection and the
// undo steps, changed by the same operations and with the same outcome as Qt's own line edit
// (caret, word and line moves, selections, typing, Backspace and Delete, the word deletes,
// undo and redo with the same grouping of steps), and with the field's rule that whatever
// enters it is stored in capitals. It is the field's one copy of the history, so a history of
// tens of megabytes is edited in place: steps are kept as runs of characters, not one per
// character, and nothing walks the whole text on a keystroke but a change that spans it.

#include <QString>
#include <QStringView>

#include <vector>

namespace quorvane {

// What the operations since the last look changed, so that the field reports each once.
struct LineEditNotices {
    bool textChanged = false;
    bool selectionChanged = false;
    bool cursorMoved = false;
};

// One change of the text, as assistive technology is told of it: `removed` went and
// `inserted` came at `position`.
struct LineEditChange {
    qsizetype position = 0;
    QString removed;
    QString inserted;
};

class LineEditModel {
public:
    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }

    qsizetype cursor() const { return cursor_; }
    bool hasSelectedText() const { return !text_.isEmpty() && selEnd_ > selStart_; }
    bool allSelected() const {
        return !text_.isEmpty() && selStart_ == 0 && selEnd_ == text_.size();
    }
    // -1 without a selection.
    qsizetype selectionStart() const { return hasSelectedText() ? selStart_ : -1; }
    qsizetype selectionEnd() const { return hasSelectedText() ? selEnd_ : -1; }
    QString selectedText() const;
    bool inSelection(qsizetype position) const {
        return selStart_ < selEnd_ && position >= selStart_ && position < selEnd_;
    }

    // A write from the program: the text in capitals, the caret at its end, no selection and
    // no undo steps. Writing the text it holds, letter case included, changes nothing.
    void setText(QStringView text);

    // Caret moves. With `mark` the selection grows or shrinks from its fixed end.
    void moveCursor(qsizetype position, bool mark = false);
    void setCursorPosition(qsizetype position);
    void cursorForward(bool mark, int steps);
    void cursorWordForward(bool mark);
    void cursorWordBackward(bool mark);
    void home(bool mark) { moveCursor(0, mark); }
    void end(bool mark) { moveCursor(text_.size(), mark); }
    // A negative length selects backwards from `start`, leaving the caret at the far end.
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    void deselect();
    void selectWordAt(qsizetype position);

    // Edits.
    void insert(QStringView text);
    void backspace();
    void del();
    // Removes the selection as a step of its own (the context menu's Delete).
    void deleteSelection();
    // Clipboard pastes are steps of their own.
    void paste(QStringView text);
    void undo();
    void redo();
    bool isUndoAvailable() const { return undoState_ > 0; }
    bool isRedoAvailable() const { return undoState_ < qsizetype(history_.size()); }
    // Makes the next edit a step of its own.
    void separate() { separator_ = true; }

    // An input method's commit: `replacementLength` characters from `replacementStart` (counted
    // from the caret) give way to `commit`.
    void commitInput(QStringView commit, qsizetype replacementStart, qsizetype replacementLength);

    // Where the line edit's word moves stop, next to a position.
    qsizetype nextWordPosition(qsizetype position) const;
    qsizetype previousWordPosition(qsizetype position) const;
    // The caret positions next to a position: one character, or a whole grapheme cluster.
    qsizetype nextCursorPosition(qsizetype position) const;
    qsizetype previousCursorPosition(qsizetype position) const;

    // What changed since the last call, and, while recording, the text changes in order.
    LineEditNotices takeNotices();
    std::vector<LineEditChange> takeChanges();
    void setRecordingChanges(bool on) { recording_ = on; }

private:
    enum class Step : unsigned char {
        Separator,
        Insert,
        Remove,
        Delete,
        RemoveSelection,
        DeleteSelection,
        SetSelection
    };
    // Consecutive steps of one kind: the line edit keeps one step per character, and would
    // undo and redo all of them together anyway. `position` is that of the first character's
    // step, and each next one's is `stride` further; `chars` holds the characters in the order
    // they stand in the text; the selection is what a redo of the last character's step leaves
    // (for Separator and SetSelection, what they hold).
    struct Command {
        Step step = Step::Separator;
        qsizetype position = 0;
        int stride = 0;
        QString chars;
        qsizetype selStart = -1;
        qsizetype selEnd = -1;
        qsizetype cursor = 0;
    };

    void addCommand(Command command);
    void addCharacterStep(Step step, qsizetype position, QChar c, int stride,
                          qsizetype selStart = -1, qsizetype selEnd = -1);
    void internalInsert(QStringView s);
    void internalDelete(bool wasBackspace);
    void removeSelectedText();
    void internalDeselect() {
        selDirty_ |= selEnd_ > selStart_;
        selStart_ = selEnd_ = 0;
    }
    void internalUndo();
    void internalRedo();
    void internalSetText(qsizetype cursor);
    void finishChange();
    void noteCursor();
    void noteChange(qsizetype position, QString removed, QString inserted);

    QString text_;
    qsizetype cursor_ = 0;
    qsizetype selStart_ = 0;
    qsizetype selEnd_ = 0;
    std::vector<Command> history_;
    qsizetype undoState_ = 0;
    bool separator_ = false;
    bool textDirty_ = false;
    bool selDirty_ = false;
    // Characters that entered the text since the last check for capitals.
    qsizetype enteredFrom_ = -1;
    qsizetype enteredTo_ = -1;

    LineEditNotices notices_;
    bool recording_ = false;
    qsizetype lastCursor_ = 0;
    std::vector<LineEditChange> changes_;
};

} // namespace quorvane
