/*
 * Carries out the line edit's operations on one text, caret and selection. Caret and word moves
 * are worked out on the text as shown, with controls as blanks, and use a grapheme finder only
 * around characters from U+0300 up. Every edit goes through internalInsert, internalDelete or
 * removeSelectedText. These change text_, record runs of character steps in history_ (undoState_
 * marks how many of them are applied) and set textDirty_ and the entered range. Each public edit
 * ends in finishChange: it rewrites entered text in capitals where needed, then raises the notices
 * that takeNotices hands out once.
 */
#include "LineEditModel.h"

#include "TextSplit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

// The line edit shows control characters and line separators as blanks, and finds its word and
// character boundaries in what it shows.
char16_t shown(QChar c) {
    const char16_t u = c.unicode();
    // Tab stays as it is; other codes below 0x20 and the line and paragraph separators become a
    // space. DEL and the codes from 0x7F upward other than those two are left alone.
    if ((u < 0x20 && u != 0x09) || u == 0x2028 || u == 0x2029)
        return u' ';
    return u;
}

bool isWhiteSpace(QChar c) {
    // Works on the shown character, so a line feed in the text counts as white space for word
    // moves.
    return QChar::isSpace(shown(c));
}

// Punctuation that the line edit's word moves treat as words of their own.
bool isWordSeparator(QChar c) {
    // A control character shows as a blank and so is never a separator.
    switch (shown(c)) {
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u':':
    case u';':
    case u'-':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'=':
    case u'/':
    case u'+':
    case u'%':
    case u'&':
    case u'^':
    case u'*':
    case u'\'':
    case u'"':
    case u'`':
    case u'~':
    case u'|':
    case u'\\':
        return true;
    default:
        return false;
    }
}

// Below this every character is a cluster of its own: no combining marks, no surrogates.
constexpr char16_t SimpleBelow = 0x300;
// Grapheme clusters are found in this much text on either side of a position.
constexpr qsizetype ClusterReach = 64;

// The grapheme-cluster boundary next to a position, after it or before it, found in the text
// around it as the line edit shows it.
enum class Direction { Forward, Backward };

qsizetype clusterBoundary(const QString& text, qsizetype position, Direction direction) {
    // The window is clipped at the text's ends. Position 100 in a 200-character text reads 36..164
    // with the finder at 64; position 10 reads 0..74 with the finder at 10.
    const qsizetype from = std::max<qsizetype>(0, position - ClusterReach);
    const qsizetype to = std::min(text.size(), position + ClusterReach);
    QString window = text.sliced(from, to - from);
    // The boundaries are found in the characters as shown, so they agree with what the line edit
    // draws.
    for (QChar& c : window)
        c = QChar(shown(c));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(position - from);
    const bool forward = direction == Direction::Forward;
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // When the finder reports no boundary (-1), the move goes to the text's end or start.
    if (found < 0)
        return forward ? text.size() : 0;
    return from + found;
}

} // namespace

QString LineEditModel::selectedText() const {
    if (allSelected())
        return text_; // shared: Ctrl+A copies a history of megabytes to the X11 selection
    return hasSelectedText() ? text_.sliced(selStart_, selEnd_ - selStart_) : QString();
}

qsizetype LineEditModel::nextCursorPosition(qsizetype position) const {
    // A position outside 0..n-1 comes back unchanged, so repeated steps stop at the end.
    const qsizetype n = text_.size();
    if (position < 0 || position >= n)
        return position;
    // Fast path: when this character and the one after it are both below U+0300, neither can join
    // a cluster, so the step is one character. For 'E' followed by U+0301, the finder is used
    // instead and steps over both.
    if (shown(text_[position]) < SimpleBelow &&
        (position + 1 == n || shown(text_[position + 1]) < SimpleBelow))
        return position + 1;
    return clusterBoundary(text_, position, Direction::Forward);
}

qsizetype LineEditModel::previousCursorPosition(qsizetype position) const {
    const qsizetype n = text_.size();
    // Mirrors nextCursorPosition: position 0 or one past the end comes back unchanged, and the
    // fast path checks the characters on both sides of the step.
    if (position <= 0 || position > n)
        return position;
    if (shown(text_[position - 1]) < SimpleBelow &&
        (position == n || shown(text_[position]) < SimpleBelow))
        return position - 1;
    return clusterBoundary(text_, position, Direction::Backward);
}

qsizetype LineEditModel::nextWordPosition(qsizetype p) const {
    const qsizetype n = text_.size();
    if (p < 0 || p >= n)
        return p;
    // Either a run of separators or a run of word characters, then any white space after it. In
    // "AB, CD", a move from 0 stops at 2 (the comma) and a move from 2 stops at 4.
    if (isWordSeparator(text_[p])) {
        ++p;
        while (p < n && isWordSeparator(text_[p]))
            ++p;
    } else {
        while (p < n && !isWhiteSpace(text_[p]) && !isWordSeparator(text_[p]))
            ++p;
    }
    while (p < n && isWhiteSpace(text_[p]))
        ++p;
    return p;
}

qsizetype LineEditModel::previousWordPosition(qsizetype p) const {
    if (p <= 0 || p > text_.size())
        return p;
    // White space before the position is skipped first, then one run of separators or of word
    // characters. In "AB, CD", a move from 4 goes back over the space and the comma to 2.
    while (p > 0 && isWhiteSpace(text_[p - 1]))
        --p;
    if (p > 0 && isWordSeparator(text_[p - 1])) {
        --p;
        while (p > 0 && isWordSeparator(text_[p - 1]))
            --p;
    } else {
        while (p > 0 && !isWhiteSpace(text_[p - 1]) && !isWordSeparator(text_[p - 1]))
            --p;
    }
    return p;
}

// ---- caret and selection ----------------------------------------------------------------------

void LineEditModel::moveCursor(qsizetype position, bool mark) {
    // A move to a new place ends the current run of typing, so the next edit starts its own undo
    // step.
    if (position != cursor_)
        separate();
    if (mark) {
        qsizetype anchor;
        // The anchor is the selection's end opposite the caret. With a selection of 2..5, the
        // caret at 5 and a marked move to 1, the anchor is 2 and the selection becomes 1..2.
        if (selEnd_ > selStart_ && cursor_ == selStart_)
            anchor = selEnd_;
        else if (selEnd_ > selStart_ && cursor_ == selEnd_)
            anchor = selStart_;
        else
            anchor = cursor_;
        selStart_ = std::min(anchor, position);
        selEnd_ = std::max(anchor, position);
    } else {
        internalDeselect();
    }
    cursor_ = position;
    // A marked move reports a selection change even if the span did not change; an unmarked one
    // reports it only when a selection was cleared.
    if (mark || selDirty_) {
        selDirty_ = false;
        notices_.selectionChanged = true;
    }
    noteCursor();
}

void LineEditModel::setCursorPosition(qsizetype position) {
    // A position past the end is ignored; a negative one goes to 0.
    if (position <= text_.size())
        moveCursor(std::max<qsizetype>(0, position));
}

void LineEditModel::cursorForward(bool mark, int steps) {
    qsizetype c = cursor_;
    // Positive steps go forward and negative ones go back, each by a character or a cluster.
    for (; steps > 0; --steps)
        c = nextCursorPosition(c);
    for (; steps < 0; ++steps)
        c = previousCursorPosition(c);
    moveCursor(c, mark);
}

void LineEditModel::cursorWordForward(bool mark) {
    moveCursor(nextWordPosition(cursor_), mark);
}

void LineEditModel::cursorWordBackward(bool mark) {
    moveCursor(previousWordPosition(cursor_), mark);
}

void LineEditModel::setSelection(qsizetype start, qsizetype length) {
    // A start outside the text changes nothing.
    if (start < 0 || start > text_.size())
        return;
    if (length > 0) {
        // The same selection with the caret already at its end raises no notice.
        if (start == selStart_ && start + length == selEnd_ && cursor_ == selEnd_)
            return;
        selStart_ = start;
        selEnd_ = std::min(start + length, text_.size());
        cursor_ = selEnd_;
    } else if (length < 0) {
        if (start == selEnd_ && start + length == selStart_ && cursor_ == selStart_)
            return;
        // setSelection(5, -3) selects 2..5 with the caret at 2; a start + length below 0 is
        // clipped to 0.
        selStart_ = std::max<qsizetype>(start + length, 0);
        selEnd_ = start;
        cursor_ = selStart_;
    } else if (selStart_ != selEnd_) {
        selStart_ = selEnd_ = 0;
        cursor_ = start;
    } else {
        // A zero length without a selection moves only the caret and raises no selection notice.
        cursor_ = start;
        noteCursor();
        return;
    }
    notices_.selectionChanged = true;
    noteCursor();
}

void LineEditModel::selectAll() {
    // The caret and selection are first put at 0, so moveCursor takes 0 as the anchor and selects
    // up to the end.
    selStart_ = selEnd_ = cursor_ = 0;
    moveCursor(text_.size(), true);
}

void LineEditModel::deselect() {
    // The selection notice comes out of finishChange through selDirty_.
    internalDeselect();
    finishChange();
}

void LineEditModel::selectWordAt(qsizetype position) {
    // Starting one past the position finds the word that the position is in, even at the word's
    // first character; at the text's end the position itself is used.
    qsizetype next = position + 1;
    if (next > text_.size())
        --next;
    const qsizetype start = previousWordPosition(next);
    moveCursor(start, false);
    qsizetype end = nextWordPosition(start);
    // The white space that nextWordPosition steps over is dropped, but never back past the
    // position. In "AB CD" at 1, the end goes from 3 back to 2, which selects "AB".
    while (end > position && text_[end - 1].isSpace())
        --end;
    moveCursor(end, true);
}

// ---- edits ------------------------------------------------------------------------------------

void LineEditModel::insert(QStringView text) {
    // The selection goes first, as steps of their own; undo then brings back the replaced text
    // together with the typing.
    removeSelectedText();
    internalInsert(text);
    finishChange();
}

void LineEditModel::paste(QStringView text) {
    // An empty paste with nothing selected records nothing; otherwise the paste is fenced off from
    // the steps before and after it.
    if (!text.isEmpty() || hasSelectedText()) {
        separate();
        insert(text);
        separate();
    }
}

void LineEditModel::backspace() {
    if (hasSelectedText()) {
        removeSelectedText();
    } else if (cursor_ > 0) {
        --cursor_;
        // A surrogate pair goes as two Remove steps of one run: the low half first, then the high
        // half one position back.
        if (cursor_ > 0 && text_[cursor_].isLowSurrogate() &&
            text_[cursor_ - 1].isHighSurrogate()) {
            internalDelete(true);
            --cursor_;
        }
        internalDelete(true);
    }
    finishChange();
}

void LineEditModel::del() {
    if (hasSelectedText()) {
        removeSelectedText();
    } else {
        // As many characters go as the cluster after the caret holds, each as a Delete at the same
        // position.
        for (qsizetype n = nextCursorPosition(cursor_) - cursor_; n > 0; --n)
            internalDelete(false);
    }
    finishChange();
}

void LineEditModel::deleteSelection() {
    if (!hasSelectedText())
        return;
    removeSelectedText();
    // The step after this removal cannot join it.
    separate();
    finishChange();
}

void LineEditModel::undo() {
    internalUndo();
    finishChange();
}

void LineEditModel::redo() {
    internalRedo();
    finishChange();
}

void LineEditModel::commitInput(QStringView commit, qsizetype replacementStart,
                                qsizetype replacementLength) {
    const bool gettingInput = !commit.isEmpty() || replacementLength > 0;
    if (gettingInput)
        removeSelectedText();
    qsizetype c = cursor_;
    // c is the caret to use when nothing is inserted. With the caret at 5, start -2, length 2 and
    // commit "XY", c is 5: the selection 3..5 is removed and "XY" is inserted at 3, leaving the
    // caret at 5.
    if (replacementStart <= 0)
        c += commit.size() - std::min(-replacementStart, replacementLength);
    cursor_ = std::max<qsizetype>(0, cursor_ + replacementStart);
    if (replacementLength > 0) {
        selStart_ = cursor_;
        selEnd_ = std::min(text_.size(), selStart_ + replacementLength);
        removeSelectedText();
    }
    if (!commit.isEmpty())
        internalInsert(commit);
    else
        cursor_ = std::clamp<qsizetype>(c, 0, text_.size());
    // Only input reports through finishChange; otherwise at most the caret is reported.
    if (gettingInput)
        finishChange();
    else
        noteCursor();
}

void LineEditModel::setText(QStringView text) {
    // Compares before capitals are applied, so a text that differs only in letter case is written
    // again.
    if (text == text_)
        return;
    QString upper = fieldUpperCase(text);
    if (recording_)
        noteChange(0, text_, upper);
    text_ = std::move(upper);
    internalSetText(-1);
}

// ---- steps ------------------------------------------------------------------------------------

void LineEditModel::addCommand(Command command) {
    // A new step drops every step that was undone and not redone.
    history_.erase(history_.begin() + undoState_, history_.end());
    // The separator holds the caret and selection from before the new step; a redo that passes it
    // puts them back.
    if (separator_ && undoState_ > 0 && history_.back().step != Step::Separator)
        history_.push_back(Command{Step::Separator, cursor_, 0, {}, selStart_, selEnd_, cursor_});
    separator_ = false;
    history_.push_back(std::move(command));
    undoState_ = qsizetype(history_.size());
}

// Joins the run on top when it is of the same step and this character's position follows on.
void LineEditModel::addCharacterStep(Step step, qsizetype position, QChar c, int stride,
                                     qsizetype selStart, qsizetype selEnd) {
    // Joining is possible only when nothing is left to redo and no separator is pending.
    const bool onTop = undoState_ == qsizetype(history_.size()) && undoState_ > 0 && !separator_;
    if (onTop) {
        Command& top = history_.back();
        // The position of the run's last step. Typing 'A' at 3 and then 'B' at 4 joins, because 3
        // + 1 == 4. Deletes have stride 0, so each one at the same position joins.
        const qsizetype last = top.position + top.stride * (top.chars.size() - 1);
        if (top.step == step && top.stride == stride && last + stride == position &&
            top.selStart == selStart && top.selEnd == selEnd) {
            if (stride < 0)
                top.chars.prepend(c);
            else
                top.chars += c;
            return;
        }
    }
    addCommand(Command{step, position, stride, QString(c), selStart, selEnd, position});
}

void LineEditModel::internalInsert(QStringView s) {
    if (s.isEmpty())
        return;
    noteChange(cursor_, {}, s.toString());
    text_.insert(cursor_, s);
    for (const QChar c : s)
        addCharacterStep(Step::Insert, cursor_++, c, 1);
    // The entered range grows to cover the new characters; finishChange checks them for capitals.
    enteredFrom_ =
        enteredFrom_ < 0 ? cursor_ - s.size() : std::min(enteredFrom_, cursor_ - s.size());
    enteredTo_ = std::max(enteredTo_, cursor_);
    textDirty_ = true;
}

void LineEditModel::internalDelete(bool wasBackspace) {
    // At the end of the text there is nothing to delete.
    if (cursor_ >= text_.size())
        return;
    if (hasSelectedText())
        addCommand(Command{Step::SetSelection, cursor_, 0, {}, selStart_, selEnd_, cursor_});
    const QChar c = text_[cursor_];
    // Backspaces walk back one position per character; deletes stay where they are.
    addCharacterStep(wasBackspace ? Step::Remove : Step::Delete, cursor_, c, wasBackspace ? -1 : 0);
    noteChange(cursor_, QString(c), {});
    text_.remove(cursor_, 1);
    textDirty_ = true;
}

void LineEditModel::removeSelectedText() {
    if (!(selStart_ < selEnd_ && selEnd_ <= text_.size()))
        return;
    separate();
    addCommand(Command{Step::SetSelection, cursor_, 0, {}, selStart_, selEnd_, cursor_});
    // The caret lies inside the selection, so the removal is split around it and undo can put the
    // caret back where it was.
    if (selStart_ <= cursor_ && cursor_ < selEnd_) {
        // The caret inside the selection: steps that put it back where it was on undo.
        Command upTo{Step::DeleteSelection,
                     cursor_,
                     -1,
                     text_.sliced(selStart_, cursor_ - selStart_ + 1),
                     -1,
                     1,
                     cursor_};
        addCommand(std::move(upTo));
        if (selEnd_ - 1 > cursor_) {
            Command after{Step::DeleteSelection,
                          selEnd_ - cursor_ + selStart_ - 2,
                          -1,
                          text_.sliced(cursor_ + 1, selEnd_ - 1 - cursor_),
                          -1,
                          -1,
                          0};
            after.cursor = after.position;
            addCommand(std::move(after));
        }
    } else {
        // One step per character, last first, as one run. A selection of the whole text keeps
        // the text itself, shared, which the removal below then leaves to it alone.
        QString removed = allSelected() ? text_ : text_.sliced(selStart_, selEnd_ - selStart_);
        addCommand(Command{Step::RemoveSelection, selEnd_ - 1, -1, std::move(removed), -1, -1,
                           selEnd_ - 1});
    }
    if (recording_)
        noteChange(selStart_, text_.sliced(selStart_, selEnd_ - selStart_), {});
    text_.remove(selStart_, selEnd_ - selStart_);
    if (cursor_ > selStart_)
        cursor_ -= std::min(cursor_, selEnd_) - selStart_;
    internalDeselect();
    textDirty_ = true;
}

// A run's characters go back in the reverse order of their steps, each where its step took it
// from; the caret ends where the run's first step leaves it. Undo then goes on over the steps
// below while they are of the same kind, or a removal under a selection's steps.
void LineEditModel::internalUndo() {
    if (!isUndoAvailable())
        return;
    internalDeselect();
    while (undoState_ > 0) {
        // Backspacing "ABC" from the end leaves one Remove run at 2 with chars "ABC". Undo inserts
        // it at 2 - 2 = 0, with the caret at 3.
        const Command& cmd = history_[std::size_t(--undoState_)];
        const qsizetype k = cmd.chars.size();
        switch (cmd.step) {
        case Step::Insert:
            noteChange(cmd.position, cmd.chars, {});
            text_.remove(cmd.position, k);
            cursor_ = cmd.position;
            break;
        case Step::SetSelection:
            selStart_ = cmd.selStart;
            selEnd_ = cmd.selEnd;
            cursor_ = cmd.cursor;
            break;
        case Step::Remove:
        case Step::RemoveSelection:
        case Step::DeleteSelection: {
            // Positions fall by one: the characters come back as one stretch.
            const qsizetype at = cmd.position - (k - 1);
            noteChange(at, {}, cmd.chars);
            if (text_.isEmpty())
                text_ = cmd.chars; // shared, as when the whole text went
            else
                text_.insert(at, cmd.chars);
            cursor_ = cmd.step == Step::DeleteSelection ? cmd.position : cmd.position + 1;
            break;
        }
        case Step::Delete:
            noteChange(cmd.position, {}, cmd.chars);
            text_.insert(cmd.position, cmd.chars);
            cursor_ = cmd.position;
            break;
        case Step::Separator:
            // A separator is passed over when undo starts on it, so undo reaches the steps below
            // it.
            continue;
        }
        if (undoState_ > 0) {
            const Step next = history_[std::size_t(undoState_ - 1)].step;
            // Undo stops before a different step of kind Separator, Insert, Remove or Delete, when
            // the current step is also one of those or the next one is a separator. For typing
            // over a selection, the Insert, the RemoveSelection and the SetSelection all undo
            // together, and undo stops at the separator below them.
            if (next != cmd.step && next < Step::RemoveSelection &&
                (cmd.step < Step::RemoveSelection || next == Step::Separator))
                break;
        }
    }
    textDirty_ = true;
    noteCursor();
}

void LineEditModel::internalRedo() {
    if (!isRedoAvailable())
        return;
    internalDeselect();
    while (undoState_ < qsizetype(history_.size())) {
        const Command& cmd = history_[std::size_t(undoState_++)];
        const qsizetype k = cmd.chars.size();
        switch (cmd.step) {
        case Step::Insert:
            noteChange(cmd.position, {}, cmd.chars);
            text_.insert(cmd.position, cmd.chars);
            cursor_ = cmd.position + k;
            break;
        case Step::SetSelection:
        case Step::Separator:
            selStart_ = cmd.selStart;
            selEnd_ = cmd.selEnd;
            cursor_ = cmd.cursor;
            break;
        case Step::Remove:
        case Step::RemoveSelection:
        case Step::DeleteSelection:
        case Step::Delete: {
            // For that backspace run, last = 2 - 2 = 0, so "ABC" is removed from 0 and the caret
            // ends at 0; a Delete run has stride 0, so last is its position.
            const qsizetype last = cmd.position + cmd.stride * (k - 1);
            const qsizetype at = std::min(cmd.position, last);
            noteChange(at, cmd.chars, {});
            text_.remove(at, k);
            selStart_ = cmd.selStart;
            selEnd_ = cmd.selEnd;
            cursor_ = last;
            break;
        }
        }
        if (undoState_ < qsizetype(history_.size())) {
            const Step next = history_[std::size_t(undoState_)].step;
            // Redo applies a step and any separator after it, and stops before the next group of
            // typing.
            if (next != cmd.step && cmd.step < Step::RemoveSelection && next != Step::Separator &&
                (next < Step::RemoveSelection || cmd.step == Step::Separator))
                break;
        }
    }
    // A selection step's removal leaves no selection behind it.
    if (!(selStart_ >= 0 && selEnd_ <= text_.size()))
        selStart_ = selEnd_ = 0;
    textDirty_ = true;
    noteCursor();
}

// What a write of the whole text leaves, once the text is in place: the caret at `cursor` (or
// the end), no selection and no steps.
void LineEditModel::internalSetText(qsizetype cursor) {
    internalDeselect();
    history_.clear();
    undoState_ = 0;
    separator_ = false;
    // -1 or a position past the end puts the caret at the end.
    cursor_ = (cursor < 0 || cursor > text_.size()) ? text_.size() : cursor;
    textDirty_ = true;
    enteredFrom_ = enteredTo_ = -1;
    finishChange();
}

// The field stores capitals: when what entered holds anything else, the text is written again
// in capitals, as a write from the program, which leaves no undo steps.
void LineEditModel::finishChange() {
    // The entered range is cleared before internalSetText calls back into finishChange, so that
    // second call only reports.
    if (textDirty_ && enteredFrom_ >= 0) {
        const qsizetype from = std::min(enteredFrom_, text_.size());
        const qsizetype to = std::clamp(enteredTo_, from, text_.size());
        enteredFrom_ = enteredTo_ = -1;
        const QStringView entered = QStringView(text_).sliced(from, to - from);
        const QString upper = fieldUpperCase(entered);
        if (upper != entered) {
            if (recording_)
                noteChange(from, entered.toString(), upper);
            text_.replace(from, to - from, upper);
            internalSetText(cursor_);
            return;
        }
    }
    enteredFrom_ = enteredTo_ = -1;
    if (textDirty_) {
        textDirty_ = false;
        notices_.textChanged = true;
    }
    if (selDirty_) {
        selDirty_ = false;
        notices_.selectionChanged = true;
    }
    noteCursor();
}

void LineEditModel::noteCursor() {
    // cursorMoved is raised only when the caret differs from the last position noted.
    if (cursor_ != lastCursor_) {
        lastCursor_ = cursor_;
        notices_.cursorMoved = true;
    }
}

void LineEditModel::noteChange(qsizetype position, QString removed, QString inserted) {
    if (recording_)
        changes_.push_back({position, std::move(removed), std::move(inserted)});
}

LineEditNotices LineEditModel::takeNotices() {
    // Returns the notices gathered so far and starts again with none raised.
    return std::exchange(notices_, LineEditNotices{});
}

std::vector<LineEditChange> LineEditModel::takeChanges() {
    return std::exchange(changes_, {});
}

} // namespace quorvane
