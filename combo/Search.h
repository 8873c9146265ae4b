#pragma once

// The combo search: the pane's lines from the history and the spellbook index.

#include "ItemList.h"
#include "SpellbookIndex.h"
#include "TextPane.h"

#include <QStringView>

#include <cstdint>
#include <span>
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

// What the search leaves besides the pane: for every listed run, as chosen, its progress digit
// and the shape of its row.
struct Listed {
    LargeVector<unsigned> progress;
    LargeVector<SpellbookIndex::Shape> shapes;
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
    LargeVector<std::uint64_t> chosen; // row << 3 | progress
};

// The search proper: rows in order, each listed at its largest matching progress unless its
// key already occurs in the pane; raises the list error at a matching row without name, the
// lines found before it staying. The index covers the rows that have a name and whose first
// gestures the history lets through, and the rows are read from the lists it was built from.
void searchInto(const SpellbookIndex& index, QStringView history, const ItemList& gestureList,
                const ItemList& nameList, TextPane& pane, SearchSpace& space);

// The same in its steps. Which rows are listed depends on the keys alone, so they are chosen
// first, with their progress (and in `listed`, when given, the shapes the index knows), and
// their lines written after, when what each line copies from the lists can be asked for
// ahead. The rows are read in the order they were chosen, and the line of the chosen row c
// written at line placeOf[c], or appended with no placeOf. Shapes the index does not keep
// are worked out as the lines are written.
void chooseRuns(const SpellbookIndex& index, QStringView history, const ItemList& gestureList,
                SearchSpace& space, Listed* listed);
void writeLines(const SpellbookIndex& index, const ItemList& gestureList, const ItemList& nameList,
                TextPane& pane, const SearchSpace& space, std::span<const qsizetype> order,
                Listed* listed);

// The first row from `from` on that matches the history, or -1: such a row has no name.
qsizetype unnamedMatch(QStringView history, const ItemList& gestureList, qsizetype from);
[[noreturn]] void raiseListError(qsizetype row);

} // namespace quorvane::combo::detail
