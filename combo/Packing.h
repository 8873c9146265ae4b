#pragma once

#include <cstdint>

namespace quorvane::combo::detail {

// Up to six characters packed four and two to a word, with the mask that covers them, so
// that the characters after a "[" are compared with the moves at once.
struct Packed {
    std::uint64_t low = 0, high = 0, lowMask = 0, highMask = 0;
};

template <typename Chars> constexpr Packed pack(const Chars& chars, int count) {
    Packed p;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t c = std::uint64_t(chars[i]);
        if (i < 4) {
            p.low |= c << (16 * i);
            p.lowMask |= std::uint64_t(0xFFFF) << (16 * i);
        } else {
            p.high |= c << (16 * (i - 4));
            p.highMask |= std::uint64_t(0xFFFF) << (16 * (i - 4));
        }
    }
    return p;
}

} // namespace quorvane::combo::detail
