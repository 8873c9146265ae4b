#pragma once

// The combo search: the pane's lines from the history and the spellbook index.

#include "ItemList.h"
#include "RunBoth.h"
#include "SpellbookIndex.h"
#include "TextPane.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace quorvane::combo::detail {

// GestureMatches on UTF-16 units, for the search's inner loops.
constexpr char16_t asciiUpper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

constexpr bool gestureMatches(char16_t move, char16_t gesture) {
    if (asciiUpper(move) == u'X' || move == u'?' || move == u'*')
        return asciiUpper(gesture) == gesture;
    return move == asciiUpper(gesture);
}

// What the search leaves besides the pane: for every line, its progress digit and the shape
// of the row it lists, and the order of the lines by progress (exchangeOrder), worked out
// while the last lines are still being written. Over many runs the progress digits are
// written on the choosing thread and the shapes on the writing one, each vector at every
// line: they keep to cache lines of their own, or each thread's writes would keep taking the
// other's line away from it.
struct Listed {
    alignas(CacheLine) LargeVector<unsigned> progress;
    alignas(CacheLine) LargeVector<SpellbookIndex::Shape> shapes;
    alignas(CacheLine) LargeVector<qsizetype> order;
    LargeVector<qsizetype> orderSpace; // exchangeOrder's work space
};

// The lead bytes (ItemList::leadBytes) of the rows that can match the history: those whose
// first gesture matches one of the moves a try compares with it. Every row that matches has
// one of them; a row led by a character of code 255 or more is always let through.
SpellbookIndex::Leads leadsLetThrough(QStringView history);

// The same tries by the first two gestures they let through: rows of one gesture have only
// the try of the last move, and a longer try compares the second gesture too.
SpellbookIndex::Tries triesOf(QStringView history);

// Work space of the search, kept between keystrokes: whether each key occurs in the pane, and
// the rows listed, each with its progress.
struct SearchSpace {
    LargeVector<unsigned char> occurs;
    InOrderVector<std::uint64_t> chosen; // row << 3 | progress
};

// The search proper: rows in order, each listed at its largest matching progress unless its
// key already occurs in the pane; raises the list error at a matching row without name, the
// lines found before it staying. The index covers the rows that have a name and whose first
// gestures the history lets through, and the rows are read from the lists it was built from.
//
// Which rows are listed depends on the keys alone, so they are chosen first, and their lines
// written after, when what each line copies from the lists can be asked for ahead. Over many
// runs (twoThreadsFrom or more) the lines are written on a second thread while the runs are
// still being chosen; below that, a second thread costs more than it saves.
inline constexpr std::size_t TwoThreadsFrom = std::size_t(1) << 15;
void searchInto(const SpellbookIndex& index, QStringView history, const ItemList& gestureList,
                const ItemList& nameList, TextPane& pane, SearchSpace& space,
                Listed* listed = nullptr, std::size_t twoThreadsFrom = TwoThreadsFrom);

} // namespace quorvane::combo::detail
