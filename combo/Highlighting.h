#pragma once

// The combo highlighting: the made gestures coloured, the exact matches in bold.

#include "Progress.h"
#include "RunBoth.h"
#include "SpellbookIndex.h"
#include "TextPane.h"

#include <QStringView>

#include <vector>

namespace quorvane::combo::detail {

// A "[" that a colour pass finds: its line, its column and its position in the pane's text.
struct Place {
    qsizetype line, column, position;
};

// Work space of the highlighting, kept between keystrokes. The two halves of a pane are
// looked at on two threads, each writing its own space at every line: two spaces never share
// a cache line.
struct alignas(CacheLine) HighlightSpace {
    LargeVector<Place> found[MaxProgress + 1];
    LargeVector<qsizetype> boldLines;
};

// What the search and the ordering already know of the pane's lines: line i lists the row
// whose shape is shapes[order[i]]. Left empty, nothing is known.
struct KnownShapes {
    const LargeVector<SpellbookIndex::Shape>* shapes = nullptr;
    const LargeVector<qsizetype>* order = nullptr;

    // The line's shape when the line holds a single "[", else nullptr: the highlighting then
    // reads the line itself.
    const SpellbookIndex::Shape* of(qsizetype line) const {
        if (!shapes)
            return nullptr;
        const SpellbookIndex::Shape& shape = (*shapes)[std::size_t((*order)[std::size_t(line)])];
        return shape.onlyBracket ? &shape : nullptr;
    }
    // The ordering scatters the shapes: the line's is asked for ahead of its turn.
    void prefetch(qsizetype line) const {
        if (shapes && line < qsizetype(order->size()))
            __builtin_prefetch(&(*shapes)[std::size_t((*order)[std::size_t(line)])]);
    }
};

// The highlighting, told by `known` which lines have a single "[" whose following
// characters are known already (for the others it looks at the line itself). A pane of
// twoThreadsFrom lines or more has its second half of lines looked at in `secondHalf`, on a
// thread of its own; below that, a second thread costs more than it saves.
inline constexpr qsizetype HighlightTwoThreadsFrom = qsizetype(1) << 15;
void highlight(QStringView history, TextPane& pane, KnownShapes known, HighlightSpace& space,
               HighlightSpace& secondHalf, qsizetype twoThreadsFrom = HighlightTwoThreadsFrom);

} // namespace quorvane::combo::detail
