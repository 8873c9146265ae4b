#include "Highlighting.h"

#include "CaseFolding.h"
#include "Packing.h"
#include "RunBoth.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvane::combo::detail {

namespace {

struct Bracket {
    qsizetype line;
    qsizetype column;
    qsizetype position;
    QStringView rest; // the line from this "[" on
};

// "[history]" folded as it is read: a history may be megabytes long, and its pattern is
// compared with a line only where the line is long enough to hold it.
struct BoldPattern {
    QStringView history;
    qsizetype size() const { return history.size() + 2; }
    char16_t operator[](qsizetype k) const {
        if (k == 0)
            return u'[';
        if (k == history.size() + 1)
            return u']';
        return foldCase(history[k - 1].unicode());
    }
};

// Case-insensitive comparison of a folded pattern with the pane's text at a "[", crossing
// line ends (each line is followed by CR LF in the text) when the pattern is longer than
// what is left of the line.
template <typename Pattern>
bool matchesAt(const TextPane& pane, const Bracket& b, const Pattern& folded) {
    const qsizetype size = qsizetype(folded.size());
    const qsizetype inLine = std::min(b.rest.size(), size);
    for (qsizetype k = 0; k < inLine; ++k)
        if (foldCase(b.rest[k].unicode()) != folded[k])
            return false;
    if (inLine == size)
        return true;
    qsizetype line = b.line;
    qsizetype column = b.column + inLine;
    for (qsizetype k = inLine; k < size; ++k) {
        const char16_t want = folded[k];
        if (line >= pane.lineCount())
            return false;
        const QStringView text = pane.lineView(line);
        const char16_t c = column < text.size()    ? text[column].unicode()
                           : column == text.size() ? u'\r'
                                                   : u'\n';
        if (foldCase(c) != want)
            return false;
        if (++column > text.size() + 1) {
            ++line;
            column = 0;
        }
    }
    return true;
}

// The next "[" at or after from, or -1.
qsizetype findBracket(const char16_t* chars, qsizetype from, qsizetype size) {
    // memchr is the fastest scan there is; a hit on a byte 5B hex is a "[" only as the low
    // byte of a unit whose high byte is zero.
    const auto* bytes = reinterpret_cast<const unsigned char*>(chars);
    for (qsizetype at = from * 2; at < size * 2;) {
        const void* hit = std::memchr(bytes + at, '[', std::size_t(size * 2 - at));
        if (!hit)
            return -1;
        const qsizetype byte = static_cast<const unsigned char*>(hit) - bytes;
        if (byte % 2 == 0 && chars[byte / 2] == u'[')
            return byte / 2;
        at = byte + 1;
    }
    return -1;
}

std::u16string foldedPattern(QStringView before, QStringView middle, QStringView after) {
    std::u16string p;
    p.reserve(std::size_t(before.size() + middle.size() + after.size()));
    for (QStringView part : {before, middle, after})
        for (QChar c : part)
            p.push_back(foldCase(c.unicode()));
    return p;
}

// Whether a and b hold the same characters where the mask covers them.
bool equalUnder(const Packed& a, const Packed& b, const Packed& mask) {
    return (((a.low ^ b.low) & mask.lowMask) | ((a.high ^ b.high) & mask.highMask)) == 0;
}

bool packedEqual(const Packed& at, const Packed& want) {
    return equalUnder(at, want, want);
}

// The masks that cover the first n characters, for a line with fewer than k after its "[".
constexpr std::array<Packed, MaxProgress + 1> HeadMasks = [] {
    std::array<Packed, MaxProgress + 1> m{};
    for (int n = 0; n <= MaxProgress; ++n)
        m[std::size_t(n)] = pack(std::array<char16_t, MaxProgress>{}, n);
    return m;
}();

// What the passes look for, folded: pass k a "[" followed by the last k moves, the bold pass
// "[history]". The characters after the "[" are packed too, up to six of them.
struct Patterns {
    explicit Patterns(QStringView history) : passes(int(std::min(history.size(), MaxProgress))) {
        const qsizetype L = history.size();
        for (int k = 1; k <= passes; ++k) {
            pass[k] = foldedPattern(u"[", history.sliced(L - k), {});
            passMoves[k] = pack(pass[k].data() + 1, k);
        }
        bold.history = history;
        boldHead = int(std::min<qsizetype>(MaxProgress, bold.size() - 1));
        char16_t head[MaxProgress];
        for (int k = 0; k < boldHead; ++k)
            head[k] = bold[k + 1];
        boldMoves = pack(head, boldHead);
    }

    int passes;
    std::u16string pass[MaxProgress + 1];
    Packed passMoves[MaxProgress + 1];
    BoldPattern bold;
    int boldHead;
    Packed boldMoves;
};

// Notes the passes that find the "[" at b, after which its line holds inLine characters (up
// to six), packed in `here`, and whether the line holds "[history]" from there. Inline: it
// runs for every "[" of the pane.
inline void visit(const TextPane& pane, const Patterns& p, const Bracket& b, int inLine,
                  const Packed& here, HighlightSpace& space, bool& lineIsBold) {
    const Packed& lineMask = HeadMasks[std::size_t(inLine)];
    for (int k = 1; k <= p.passes; ++k) {
        if (k <= inLine ? packedEqual(here, p.passMoves[k])
                        : (equalUnder(here, p.passMoves[k], lineMask) &&
                           matchesAt(pane, b, std::u16string_view(p.pass[k]))))
            space.found[k].push_back({b.line, b.column, b.position});
    }
    if (!lineIsBold && p.bold.size() <= b.rest.size() &&
        (p.boldHead > inLine || packedEqual(here, p.boldMoves)) && matchesAt(pane, b, p.bold))
        lineIsBold = true;
}

// One walk over the lines [first, last) finds, for every "[", which passes find it there and
// whether its line holds "[history]". Position `start` is where the first line starts.
void findPlaces(const TextPane& pane, const Patterns& p, KnownShapes known, HighlightSpace& space,
                qsizetype first, qsizetype last, qsizetype start) {
    for (auto& f : space.found)
        f.clear();
    space.boldLines.clear();
    constexpr qsizetype Ahead = 16;
    for (qsizetype line = first; line < last; ++line) {
        known.prefetch(line + Ahead);
        const QStringView text = pane.lineView(line);
        const auto bracketAt = [&](qsizetype col) {
            return Bracket{line, col, start + col, text.sliced(col)};
        };
        bool lineIsBold = false;
        if (const auto* shape = known.of(line)) {
            visit(pane, p, bracketAt(shape->bracket), shape->following, shape->head(), space,
                  lineIsBold);
        } else {
            const char16_t* chars = reinterpret_cast<const char16_t*>(text.data());
            for (qsizetype col = 0;; ++col) {
                col = findBracket(chars, col, text.size());
                if (col < 0)
                    break;
                const int inLine = int(std::min<qsizetype>(MaxProgress, text.size() - col - 1));
                char16_t next[MaxProgress];
                for (int i = 0; i < inLine; ++i)
                    next[i] = foldCase(chars[col + 1 + i]);
                visit(pane, p, bracketAt(col), inLine, pack(next, inLine), space, lineIsBold);
            }
        }
        if (lineIsBold)
            space.boldLines.push_back(line);
        start += text.size() + 2;
    }
}

// Each search of a pass resumes one past the first character it coloured, so a place
// that starts there is skipped, as a Find from that point skips it; the first search
// starts at position 1. Later passes colour over earlier ones. The places were found in two
// stretches of lines, one after the other.
void colourPasses(TextPane& pane, int passes, const HighlightSpace& first,
                  const HighlightSpace& second) {
    for (int k = 1; k <= passes; ++k) {
        const Colour colour = k <= 2 ? clBlue : clRed;
        qsizetype resumeAt = 1;
        for (const HighlightSpace* space : {&first, &second})
            for (const Place& p : space->found[k]) {
                if (p.position < resumeAt)
                    continue;
                if (p.column + 1 + k <= pane.lineView(p.line).size())
                    pane.setLineColour(p.line, p.column + 1, k, colour);
                else
                    pane.setColour(p.position + 1, k, colour);
                resumeAt = p.position + 2;
            }
    }
}

// Bolds the exact matches and selects the last of them whole; with none, the selection is
// the pane's first six characters when there are six moves or more, else empty at 0.
void boldAndSelect(TextPane& pane, qsizetype historyLength, const HighlightSpace& first,
                   const HighlightSpace& second) {
    for (const HighlightSpace* space : {&first, &second})
        for (qsizetype line : space->boldLines)
            pane.setLineBold(line);
    const HighlightSpace& last = second.boldLines.empty() ? first : second;
    if (!last.boldLines.empty())
        pane.setSelection(pane.lineStart(last.boldLines.back()),
                          pane.lineView(last.boldLines.back()).size());
    else
        pane.setSelection(0, historyLength >= MaxProgress ? MaxProgress : 0);
}

} // namespace

void highlight(QStringView history, TextPane& pane, KnownShapes known, HighlightSpace& space,
               HighlightSpace& secondHalf, qsizetype twoThreadsFrom) {
    const Patterns patterns(history);
    // The places of a big pane are found in two halves of its lines, side by side; the
    // lines are only read meanwhile.
    const qsizetype lines = pane.lineCount();
    const qsizetype middle = lines >= twoThreadsFrom ? lines / 2 : lines;
    const qsizetype middleStart = middle < lines ? pane.lineStart(middle) : 0;
    runBoth(
        middle < lines, [&] { findPlaces(pane, patterns, known, space, 0, middle, 0); },
        [&] { findPlaces(pane, patterns, known, secondHalf, middle, lines, middleStart); });
    colourPasses(pane, patterns.passes, space, secondHalf);
    boldAndSelect(pane, history.size(), space, secondHalf);
}

} // namespace quorvane::combo::detail
