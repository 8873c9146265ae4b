#pragma once

// Hashes of folded text: equal keys, letter case ignored, hash alike.

#include "CaseFolding.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace quorvane::combo::detail {

// Keys are compared with letter case ignored, so every hash is taken over folded characters;
// a hash hit is always confirmed character by character, so a collision costs time, never a
// wrong result.
constexpr std::uint64_t HashBase = 0x100000001B3ull * 2 + 1;

// Powers of HashBase, for the hash of a stretch taken out of a prefix hash.
class Powers {
public:
    std::uint64_t operator()(std::size_t n) {
        while (pow_.size() <= n)
            pow_.push_back(pow_.back() * HashBase);
        return pow_[n];
    }

private:
    std::vector<std::uint64_t> pow_{1};
};

inline std::uint64_t hashFolded(QStringView s) {
    std::uint64_t h = 0;
    for (QChar c : s)
        h = h * HashBase + foldCase(c.unicode()) + 1;
    return h;
}

inline std::uint64_t mix(std::uint64_t h, std::uint64_t a, std::uint64_t b = 0) {
    h ^= a * 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= b * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

} // namespace quorvane::combo::detail
