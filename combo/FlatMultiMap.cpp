/*
 * Sizes and doubles the slot table; capacity stays a power of two, so mask_ wraps probes and
 * shift_ picks the home slot.
 */
#include "FlatMultiMap.h"

#include <bit>
#include <utility>

namespace quorvane::combo::detail {

void FlatMultiMap::resize(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    // With 16 slots the shift is 60, keeping the top four bits.
    shift_ = 64 - std::countr_zero(capacity);
}

void FlatMultiMap::grow() {
    LargeVector<Slot> old = std::move(slots_);
    resize(old.size() * 2);
    for (const Slot& slot : old)
        if (slot.value >= 0)
            place(slot.tag, slot.value);
}

} // namespace quorvane::combo::detail
