#pragma once

// Vectors for big tables: the engine's index, the combos pane's lines and the work space of a
// keystroke. They take their memory straight from the system and give it back when freed,
// rather than leaving it in the heap, where the freed tables of one index would stay resident
// beside the next.
//
// A table read at random asks for transparent huge pages where the system has them: its
// lookups are then spared the wait for the address translation. A table written and read in
// order gains nothing from them, and asks for small pages: a virtual machine that hands its
// free memory back to its host in blocks of two megabytes fetches every huge page filled
// afresh from the host again, at several times the cost of small pages while its kernel has
// small free blocks left, and at no less past them.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace quorvane {

// How a table is read, which tells the pages it asks for.
enum class Access { Random, InOrder };

template <typename T, Access A = Access::Random> class LargeAllocator {
public:
    using value_type = T;
    template <typename U> struct rebind { using other = LargeAllocator<U, A>; };

    LargeAllocator() = default;
    template <typename U> explicit LargeAllocator(const LargeAllocator<U, A>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        const std::size_t rounded = roundUp(bytes);
#ifdef MADV_HUGEPAGE
        if constexpr (A == Access::InOrder) {
            void* const mapped = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            ::madvise(mapped, rounded, MADV_NOHUGEPAGE); // a hint only
            return static_cast<T*>(mapped);
        }
        // One huge page more than asked for, so that an aligned stretch can be cut out of it.
        void* const mapped = ::mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto* const begin = static_cast<char*>(mapped);
        const std::size_t skip =
            (HugePage - reinterpret_cast<std::uintptr_t>(begin) % HugePage) % HugePage;
        char* const aligned = begin + skip;
        if (skip > 0)
            ::munmap(begin, skip);
        if (skip < HugePage)
            ::munmap(aligned + rounded, HugePage - skip);
        ::madvise(aligned, rounded, MADV_HUGEPAGE); // a hint only
        return reinterpret_cast<T*>(aligned);
#else
        return static_cast<T*>(::operator new(rounded, std::align_val_t(HugePage)));
#endif
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < HugePage) {
            ::operator delete(p, std::align_val_t(alignof(T)));
            return;
        }
#ifdef MADV_HUGEPAGE
        ::munmap(p, roundUp(bytes));
#else
        ::operator delete(p, std::align_val_t(HugePage));
#endif
    }

    template <typename U> bool operator==(const LargeAllocator<U, A>&) const noexcept {
        return true;
    }

private:
    static constexpr std::size_t HugePage = std::size_t(2) << 20;
    static std::size_t roundUp(std::size_t bytes) {
        return (bytes + HugePage - 1) / HugePage * HugePage;
    }
};

template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;
template <typename T> using InOrderVector = std::vector<T, LargeAllocator<T, Access::InOrder>>;

} // namespace quorvane
