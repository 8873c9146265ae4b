#pragma once

namespace quorvane {

namespace detail {
extern const char16_t* const foldTable;
}

// Folds one UTF-16 unit for comparisons that ignore letter case (Unicode simple case
// folding, unit by unit). Every case-insensitive comparison in the program goes through it.
inline char16_t foldCase(char16_t c) {
    return detail::foldTable[c];
}

} // namespace quorvane
