#pragma once

// The combo ordering: the order of the pane's lines by falling progress digit.

#include <QStringView>

#include "LargeVector.h"

#include <span>
#include <vector>

namespace quorvane::combo::detail {

// A line's place depends on its first character only.
inline unsigned sortKey(QStringView line) {
    return line.isEmpty() ? 0u : line.front().unicode();
}

// The order of lines with these keys: order[i] is the line that goes to position i. `at` is
// work space.
void exchangeOrder(std::span<const unsigned> keys, LargeVector<qsizetype>& at,
                   LargeVector<qsizetype>& order);

} // namespace quorvane::combo::detail
