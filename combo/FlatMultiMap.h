#pragma once

#include "LargeVector.h"
#include <cstddef>
#include <cstdint>

#include <vector>

namespace quorvane::combo::detail {

// Open addressing from a 64-bit key to int values; equal keys may hold several values, so
// a lookup visits them all and the caller confirms the one it wants. It grows as values
// arrive, when three slots in four are taken: a list of millions of rows may hold only a
// handful of names, or millions of them.
class FlatMultiMap {
public:
    FlatMultiMap() { resize(16); }
    void insert(std::uint64_t key, int value) {
        if (4 * (size_ + 1) > 3 * slots_.size())
            grow();
        place(tag(key), value);
        ++size_;
    }
    template <typename F> void forEach(std::uint64_t key, F&& f) const {
        const std::uint32_t t = tag(key);
        for (std::size_t i = home(t); slots_[i].value >= 0; i = (i + 1) & mask_)
            if (slots_[i].tag == t && f(slots_[i].value))
                return;
    }

    // The first value held for the key, or -1.
    int first(std::uint64_t key) const {
        const std::uint32_t t = tag(key);
        for (std::size_t i = home(t); slots_[i].value >= 0; i = (i + 1) & mask_)
            if (slots_[i].tag == t)
                return slots_[i].value;
        return -1;
    }
    // Asks for the key's first slot to be brought into the cache; changes nothing.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&slots_[home(tag(key))]); }

private:
    // A slot keeps 32 bits of its key, which is half the room of all 64: values are always
    // confirmed by the caller, and the few more that a shorter key lets through cost a little
    // time, never a wrong result.
    struct Slot {
        std::uint32_t tag = 0;
        int value = -1;
    };
    // The keys come out of a multiplication, whose high bits are the well mixed ones.
    static std::uint32_t tag(std::uint64_t key) { return std::uint32_t(key >> 32); }
    void resize(std::size_t capacity);
    void grow();
    void place(std::uint32_t t, int value) {
        std::size_t i = home(t);
        while (slots_[i].value >= 0)
            i = (i + 1) & mask_;
        slots_[i] = {t, value};
    }
    std::size_t home(std::uint32_t t) const {
        return std::size_t((std::uint64_t(t) * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    LargeVector<Slot> slots_;
    std::size_t size_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 60;
};

} // namespace quorvane::combo::detail
