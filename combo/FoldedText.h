#pragma once

// Folded text for the combo engine: the longest progress, heads of up to six characters
// packed for comparison at once, combo lines folded and hashed on demand, and the hash map
// that the spellbook index keys by those hashes.

#include "model/TextPane.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::combo::detail {

// The largest progress count a combo line shows, and so the most moves ever compared.
constexpr qsizetype MaxProgress = 6;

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

// Keys are compared with letter case ignored, so every hash is taken over folded characters;
// a hash hit is always confirmed character by character, so a collision costs time, never a
// wrong result.
constexpr std::uint64_t HashBase = 0x100000001B3ull * 2 + 1;

// A combo line "1: name [gestures]", read in its pieces and folded and hashed only as far
// as asked: the places worth looking at sit around its brackets, and a line may be tens of
// megabytes long.
class FoldedLine {
public:
    void assign(QStringView name, QStringView gestures);

    std::size_t size() const { return size_; }

    // Folds and hashes the line's first k characters.
    void reach(std::size_t k) {
        while (folded_.size() < k) {
            const QStringView piece = pieces_[piece_];
            const qsizetype take = std::min(piece.size() - offset_, qsizetype(k - folded_.size()));
            for (qsizetype j = offset_; j < offset_ + take; ++j) {
                const char16_t c = foldCase(piece[j].unicode());
                folded_.push_back(c);
                prefix_.push_back(prefix_.back() * HashBase + c + 1);
            }
            offset_ += take;
            if (offset_ == piece.size()) {
                ++piece_;
                offset_ = 0;
            }
        }
    }

    // The folded characters and the hash of [0, k), as far as reached.
    std::u16string& folded() { return folded_; }
    std::uint64_t prefix(std::size_t k) const { return prefix_[k]; }

    // Calls f(b) for every b, in order, where the line holds " [" at b. Only the space and
    // the bracket fold to themselves, so the line is searched as it stands.
    template <typename F> void forEachBracket(F&& f) const {
        std::size_t base = 0;
        char16_t before = 0;
        for (const QStringView piece : pieces_) {
            for (qsizetype q = piece.indexOf(u'['); q >= 0; q = piece.indexOf(u'[', q + 1)) {
                const char16_t previous = q > 0 ? piece[q - 1].unicode() : before;
                if (previous == u' ' && base + std::size_t(q) > 0)
                    f(base + std::size_t(q) - 1);
            }
            if (!piece.isEmpty())
                before = piece.back().unicode();
            base += std::size_t(piece.size());
        }
    }

private:
    std::array<QStringView, 5> pieces_;
    std::size_t size_ = 0;
    std::u16string folded_;
    std::vector<std::uint64_t> prefix_{0};
    std::size_t piece_ = 0;
    qsizetype offset_ = 0;
};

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

// Open addressing from a 64-bit key to int values; equal keys may hold several values, so
// a lookup visits them all and the caller confirms the one it wants. It grows as values
// arrive: a list of millions of rows may hold only a handful of names.
class FlatMultiMap {
public:
    FlatMultiMap() { resize(16); }
    void insert(std::uint64_t key, int value) {
        if (2 * (size_ + 1) > slots_.size())
            grow();
        place(key, value);
        ++size_;
    }
    template <typename F> void forEach(std::uint64_t key, F&& f) const {
        for (std::size_t i = home(key); slots_[i].value >= 0; i = (i + 1) & mask_)
            if (slots_[i].key == key && f(slots_[i].value))
                return;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        int value = -1;
    };
    void resize(std::size_t capacity);
    void grow();
    void place(std::uint64_t key, int value) {
        std::size_t i = home(key);
        while (slots_[i].value >= 0)
            i = (i + 1) & mask_;
        slots_[i] = {key, value};
    }
    // The keys come out of a multiplication, whose high bits are the well mixed ones.
    std::size_t home(std::uint64_t key) const {
        return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 60;
};

} // namespace quorvane::combo::detail
