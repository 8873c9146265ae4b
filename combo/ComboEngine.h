#pragma once

// The combo engine: from the move history and the spellbook lists it writes the combos pane.
// The search appends one combo line per matching row, the ordering rearranges whole lines by
// progress count, and the highlighting colours and bolds characters. Each step gives exactly
// the pane that the classic line-by-line procedures give (exchange sort, a whole-text Find per
// match, selection-driven colouring) at a cost close to linear in the pane's size. Besides the
// pane, the engine keeps only an index of the two lists (SpellbookIndex), made again when a
// list is written, and grown when a history lets through rows that it does not cover yet. A
// file per step: Search, Ordering, Highlighting; FoldedLine, Hashing, Packing and FlatMultiMap
// hold the folded, hashed and packed text they share, and RunBoth runs two pieces of work side
// by side when a spellbook is big enough for a second thread to pay.

#include "ItemList.h"
#include "TextPane.h"

#include <QStringView>

#include <array>
#include <atomic>
#include <bitset>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane::combo {

// True when a move (one history character) matches a spell's gesture character. A wildcard
// ("X" in either case, "?" or "*") matches everything but the lower-case letters a to z; any
// other move matches the gesture whose ASCII upper-case form equals it.
bool GestureMatches(QChar move, QChar gesture);

// Step 1: clears the pane and appends, in row order, one line "N: name [gestures]" for each
// row of `gestures` whose first N gestures match the last N moves, at its largest N, unless
// its key "name [gestures" already occurs in the pane (letter case ignored). Raises
// "List index out of bounds (i)" when a matching row i has no name; the lines found before
// it stay.
void SearchCombos(QStringView history, const ItemList& gestures, const ItemList& names,
                  TextPane& pane);

// Step 2: orders the pane's lines by falling first character. Lines of equal first character
// come in this order: first, going down from the second line, every line whose character is
// smaller than the top line's changes places with the top line; then, from that arrangement,
// the top line and the lines below it are placed in turn: each joins the end of the lines of
// its own character placed so far, and every group of placed lines of a smaller character
// moves its first line to its end.
void OrderCombos(TextPane& pane);

// Step 3: colours after every "[" the gestures that the last one to six moves have made (blue
// for one or two, red for three to six) and bolds every line holding "[history]". The
// selection ends on the last bold line, selected whole; with none bold, on the pane's first
// six characters when the history has six moves or more, else empty at position 0.
void HighlightCombos(QStringView history, TextPane& pane);

// The engine's part of the history field's change handler: the search, then, for two lines
// or more, the ordering and the highlighting.
void RecomputeCombos(QStringView history, const ItemList& gestures, const ItemList& names,
                     TextPane& pane);

namespace detail {
class SpellbookIndex;
}

// The same steps with the spellbook's index kept between keystrokes: which rows share a key
// and which keys each row's line contains depend on the lists only, so they are worked out
// again only after a list has been written. An index of few rows grows as the histories let
// through pairs of first gestures that rows have and no history before it did; a big one is
// grown over every row left at the first keystroke that needs any of them, so that the
// keystrokes after it never wait for the index, however fast they come.
//
// After a keystroke, and after lists are written, the engine grows the index over the rows
// that are left on a thread of its own, in one growth. That thread only reads the index until
// it has taken the rows in, and it waits while a keystroke runs: a keystroke uses the index as
// it stands, or waits for the thread when it needs rows that the index does not cover yet.
// Its copies of the lists share their items, which a write of the lists replaces rather than
// changes.
class ComboEngine {
public:
    // From this many rows left to index, the index is grown over all of them at once, ahead
    // or at the keystroke that needs them; an engine for one keystroke never does that, and
    // takes in only the rows its keystroke needs.
    static constexpr qsizetype AheadRows = qsizetype(1) << 16;
    static constexpr qsizetype NeverAhead = std::numeric_limits<qsizetype>::max();
    explicit ComboEngine(qsizetype aheadRows = AheadRows);
    ~ComboEngine();
    ComboEngine(const ComboEngine&) = delete;
    ComboEngine& operator=(const ComboEngine&) = delete;

    void recompute(QStringView history, const ItemList& gestures, const ItemList& names,
                   TextPane& pane);
    void search(QStringView history, const ItemList& gestures, const ItemList& names,
                TextPane& pane);

    // Starts indexing ahead, as a keystroke does, for lists just written: a keystroke then
    // finds them indexed as far as the time since has allowed.
    void prepare(const ItemList& gestures, const ItemList& names);
    // Drops the index, for lists that are about to be written: it would only take memory
    // while they are read.
    void release();
    // Waits until indexing ahead has ended.
    void finishIndexingAhead();

private:
    class Keystroke;
    // The index grown for the history, which the keystroke holds.
    const detail::SpellbookIndex& indexFor(QStringView history, const ItemList& gestures,
                                           const ItemList& names, Keystroke& keystroke);
    void indexAhead(const ItemList& gestures, const ItemList& names);
    // The gesture rows with a name whose lead bytes the index does not wholly cover.
    qsizetype rowsLeftToIndex() const;
    void stopIndexingAhead();

    struct Scratch;
    const qsizetype aheadRows_;
    std::unique_ptr<detail::SpellbookIndex> index_;
    std::unique_ptr<Scratch> scratch_;
    // For each lead byte, how many gesture rows that have a name have it.
    std::array<qsizetype, 256> leadRows_{};
    std::bitset<256> present_; // the lead bytes that such rows have
    quint64 presentRevision_ = 0;
    qsizetype presentRows_ = -1;
    quint64 gesturesRevision_ = 0;
    quint64 namesRevision_ = 0;
    // Held by a keystroke while it runs, and by indexing ahead while it changes the index.
    std::mutex changing_;
    std::atomic<bool> keystroke_{false}; // a keystroke runs or waits to: indexing ahead waits

    // Indexing ahead; declared last, so that it is stopped before the index goes.
    std::jthread ahead_;
};

} // namespace quorvane::combo
