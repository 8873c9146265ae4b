/*
 * Out-of-line members for FoldedText.h: FoldedLine::assign restarts reading, and FlatMultiMap
 * sizes and doubles a table whose slots keep whole 64-bit keys.
 */
#include "combo/FoldedText.h"

#include <bit>
#include <utility>

namespace quorvane::combo::detail {

void FoldedLine::assign(QStringView name, QStringView gestures) {
    pieces_ = {QStringView(u"1: "), name, QStringView(u" ["), gestures, QStringView(u"]")};
    size_ = std::size_t(name.size() + gestures.size() + 6);
    folded_.clear();
    prefix_.assign(1, 0);
    piece_ = 0;
    offset_ = 0;
}

void FlatMultiMap::resize(std::size_t capacity) {
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    // shift_ keeps the top log2(capacity) bits of the product: 16 slots give 60.
    shift_ = 64 - std::countr_zero(capacity);
}

void FlatMultiMap::grow() {
    std::vector<Slot> old = std::move(slots_);
    resize(old.size() * 2);
    // Only taken slots are placed again, so size_ stays unchanged.
    for (const Slot& slot : old)
        if (slot.value >= 0)
            place(slot.key, slot.value);
}

} // namespace quorvane::combo::detail
