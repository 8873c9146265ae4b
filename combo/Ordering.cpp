#include "Ordering.h"

#include <cstddef>
#include <utility>

namespace quorvane::combo::detail {

namespace {

// A run's lines in a ring, so that turning it by one costs two writes.
struct Ring {
    std::vector<qsizetype> cells = std::vector<qsizetype>(8);
    std::size_t head = 0, size = 0;
    void push_back(qsizetype v) {
        if (size == cells.size()) [[unlikely]]
            grow();
        cells[(head + size++) & (cells.size() - 1)] = v;
    }
    void grow() {
        std::vector<qsizetype> grown(cells.size() * 2);
        for (std::size_t i = 0; i < size; ++i)
            grown[i] = cells[(head + i) & (cells.size() - 1)];
        cells = std::move(grown);
        head = 0;
    }
    void turn() { // the first line goes to the end
        const qsizetype first = cells[head];
        head = (head + 1) & (cells.size() - 1);
        cells[(head + size - 1) & (cells.size() - 1)] = first;
    }
    qsizetype operator[](std::size_t i) const { return cells[(head + i) & (cells.size() - 1)]; }
};
struct Run {
    unsigned key;
    Ring lines;
};

} // namespace

// The exchange procedure "for q, for j: if key[j] < key[q] swap" followed run by run. The
// pass q = 0 leaves the smallest key at position 0. From then on the lines before q stand in
// falling order, and pass q inserts line q among them: it joins the end of its own run,
// and every run of smaller keys turns by one (its first line goes to its end). The line left
// at q always carries the smallest key, so nothing after q ever moves again.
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

    std::vector<Run> runs(1, Run{keys[std::size_t(at[0])], {}}); // keys falling
    runs[0].lines.push_back(at[0]);
    for (std::size_t q = 1; q < n; ++q) {
        const qsizetype c = at[q];
        const unsigned key = keys[std::size_t(c)];
        std::size_t k = 0;
        while (k < runs.size() && runs[k].key >= key)
            ++k;
        for (std::size_t r = k; r < runs.size(); ++r)
            runs[r].lines.turn();
        if (k > 0 && runs[k - 1].key == key) {
            runs[k - 1].lines.push_back(c);
        } else {
            runs.insert(runs.begin() + std::ptrdiff_t(k), Run{key, {}});
            runs[k].lines.push_back(c);
        }
    }
    order.clear();
    for (const Run& run : runs)
        for (std::size_t i = 0; i < run.lines.size; ++i)
            order.push_back(run.lines[i]);
}

} // namespace quorvane::combo::detail
