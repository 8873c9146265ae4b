#pragma once

// The combo search: the pane's lines from the history and the spellbook index.

#include "ItemList.h"
#include "SpellbookIndex.h"
#include "TextPane.h"

#include <QStringView>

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
// of the row it lists.
struct Listed {
    std::vector<unsigned> progress;
    std::vector<SpellbookIndex::Shape> shapes;
};

// The search proper: rows in order, each listed at its largest matching progress unless its
// key already occurs in the pane; raises the list error at a matching row without name, the
// lines found before it staying. The names are read through the index, which covers the rows
// that have one.
void searchInto(const SpellbookIndex& index, QStringView history, const ItemList& gestureList,
                TextPane& pane, std::vector<unsigned char>& occurs, Listed* listed = nullptr);

} // namespace quorvane::combo::detail
