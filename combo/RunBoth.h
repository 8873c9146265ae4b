#pragma once

// Two pieces of work side by side.

#include <cstddef>
#include <exception>
#include <thread>

namespace quorvane::combo::detail {

// What two pieces of work side by side write often keeps apart by this much: a cache line
// that both threads write goes back and forth between their processors at every write.
inline constexpr std::size_t CacheLine = 64;

// Runs first and second, the second on a thread of its own when `together`; an exception
// from either is raised once both have ended.
template <typename First, typename Second>
void runBoth(bool together, First&& first, Second&& second) {
    if (!together) {
        first();
        second();
        return;
    }
    std::exception_ptr failed;
    std::thread other([&] {
        try {
            second();
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        first();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace quorvane::combo::detail
