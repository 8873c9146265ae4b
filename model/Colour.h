#pragma once

#include <cstdint>

namespace quorvane {

// A 24-bit colour written $BBGGRR.
struct Colour {
    std::uint32_t bgr = 0;
    friend bool operator==(Colour, Colour) = default;
};
inline constexpr Colour clBlue{0xFF0000};
inline constexpr Colour clRed{0x0000FF};

} // namespace quorvane
