/*
 * Fills a table for every UTF-16 unit once at start-up, mapping each unit to its simple case fold,
 * or to itself when the fold lies beyond one unit.
 */
#include "CaseFolding.h"

#include <QChar>

#include <array>
#include <cstdint>

namespace quorvane {

namespace {

const std::array<char16_t, 65536> foldTableData = [] {
    std::array<char16_t, 65536> t{};
    for (std::uint32_t c = 0; c < 65536; ++c) {
        const char32_t folded = QChar::toCaseFolded(char32_t(c));
        t[c] = folded < 0x10000 ? char16_t(folded) : char16_t(c);
    }
    return t;
}();

} // namespace

const char16_t* const detail::foldTable = foldTableData.data();

} // namespace quorvane
