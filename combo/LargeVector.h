#pragma once

// Vectors for the engine's big tables, which are read at random: on a system with
// transparent huge pages such a vector asks for them, so that a lookup in a table of many
// megabytes does not wait for the address translation as well as for the memory.

#include <cstddef>
#include <new>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace quorvane::combo::detail {

template <typename T> class LargeAllocator {
public:
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> explicit LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
        void* p = ::operator new(rounded, std::align_val_t(HugePage));
#ifdef MADV_HUGEPAGE
        ::madvise(p, rounded, MADV_HUGEPAGE); // a hint: without it the pages are small
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            ::operator delete(p, std::align_val_t(HugePage));
    }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t HugePage = std::size_t(2) << 20;
};

template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace quorvane::combo::detail
