#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane::combo::detail {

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

    // The first value held for the key, or -1.
    int first(std::uint64_t key) const {
        for (std::size_t i = home(key); slots_[i].value >= 0; i = (i + 1) & mask_)
            if (slots_[i].key == key)
                return slots_[i].value;
        return -1;
    }
    // Asks for the key's first slot to be brought into the cache; changes nothing.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&slots_[home(key)]); }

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
