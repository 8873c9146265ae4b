#include "Ordering.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <utility>

namespace quorvane::combo::detail {

// The exchange procedure "for q, for j: if key[j] < key[q] swap" followed run by run. The
// pass q = 0 leaves the smallest key at position 0. From then on the lines before q stand in
// falling order, and pass q inserts line q among them: it joins the end of its own run,
// and every run of smaller keys turns by one (its first line goes to its end). The line left
// at q always carries the smallest key, so nothing after q ever moves again.
//
// Every run is made at the start, with room for all its lines, in one buffer that the caller
// keeps, so that a pane of many lines neither grows its runs step by step nor takes their
// memory afresh each time. A run that holds no line yet turns without effect.
void exchangeOrder(std::span<const unsigned> keys, LargeVector<qsizetype>& at,
                   LargeVector<qsizetype>& order) {
    const std::size_t n = keys.size();
    at.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        at[i] = qsizetype(i);
    if (n < 2) {
        order = at;
        return;
    }
    for (std::size_t j = 1; j < n; ++j)
        if (keys[std::size_t(at[j])] < keys[std::size_t(at[0])])
            std::swap(at[0], at[j]);

    // A run's lines in a ring of a power of two cells, so that turning it costs two writes.
    struct Run {
        unsigned key;
        std::size_t count = 0;
        std::size_t base = 0, mask = 0, head = 0, size = 0;
    };
    std::vector<Run> runs; // keys falling
    {
        // Keys mostly lie close together (progress digits, first characters): they are
        // counted by their distance from the smallest.
        const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
        constexpr unsigned Close = 256;
        if (*high - *low < Close) {
            const unsigned range = *high - *low + 1;
            std::array<std::size_t, Close> counts;
            std::fill_n(counts.begin(), range, 0); // the only ones read
            for (const unsigned key : keys)
                ++counts[key - *low];
            for (unsigned d = range; d-- > 0;)
                if (counts[d] > 0)
                    runs.push_back(Run{*low + d, counts[d]});
        } else {
            for (const unsigned key : keys) {
                auto it = std::lower_bound(runs.begin(), runs.end(), key,
                                           [](const Run& r, unsigned k) { return r.key > k; });
                if (it == runs.end() || it->key != key)
                    it = runs.insert(it, Run{key});
                ++it->count;
            }
        }
    }
    // The rings lie one after the other in `order`, which takes the lines in their order at
    // the end.
    std::size_t cells = 0;
    for (Run& run : runs) {
        run.base = cells;
        run.mask = std::bit_ceil(run.count) - 1;
        cells += run.mask + 1;
    }
    order.resize(cells);
    qsizetype* const ring = order.data();
    for (std::size_t q = 0; q < n; ++q) {
        const qsizetype c = at[q];
        const unsigned key = keys[std::size_t(c)];
        std::size_t k = 0;
        while (runs[k].key > key)
            ++k;
        Run& own = runs[k];
        ring[own.base + ((own.head + own.size++) & own.mask)] = c;
        for (std::size_t r = k + 1; r < runs.size(); ++r) {
            Run& run = runs[r];
            if (run.size == 0)
                continue;
            const qsizetype first = ring[run.base + run.head];
            run.head = (run.head + 1) & run.mask;
            ring[run.base + ((run.head + run.size - 1) & run.mask)] = first;
        }
    }
    at.clear();
    for (const Run& run : runs)
        for (std::size_t i = 0; i < run.size; ++i)
            at.push_back(ring[run.base + ((run.head + i) & run.mask)]);
    at.swap(order);
}

} // namespace quorvane::combo::detail
