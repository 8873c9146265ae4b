#pragma once

#include "Hashing.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::combo::detail {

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

} // namespace quorvane::combo::detail
