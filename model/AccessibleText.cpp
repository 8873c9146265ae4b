/*
 * Converts between pane positions, where each line ends in a two-character CR LF, and accessible
 * offsets, where each break counts as one character. It also gives the accessible text between two
 * offsets and the single edit between two strings. Every conversion goes through
 * accessibleLineOffset, which subtracts one for each earlier line. accessibleLineAt
 * binary-searches on that offset, and positions and offsets are converted through a line plus a
 * column.
 */
#include "AccessibleText.h"

#include "TextPane.h"

#include <algorithm>

namespace quorvane {

// Each CR LF before the line is one character here.
qsizetype accessibleLineOffset(const TextPane& pane, qsizetype line) {
    return pane.lineStart(line) - line;
}

qsizetype accessibleLineAt(const TextPane& pane, qsizetype offset) {
    qsizetype lo = 0;
    qsizetype hi = pane.lineCount(); // the line sought is in [lo, hi)
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (accessibleLineOffset(pane, mid) <= offset)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

qsizetype accessibleLength(const TextPane& pane) {
    // Each line's CR LF becomes one LF, so one character per line drops out.
    return pane.textLength() - pane.lineCount();
}

qsizetype accessibleOffset(const TextPane& pane, qsizetype position) {
    if (pane.lineCount() == 0 || position <= 0)
        return 0;
    if (position >= pane.textLength())
        return accessibleLength(pane);
    // The LF of a CR LF is one past the break's offset: the start of the next line's.
    const auto [line, column] = pane.lineAt(position);
    return accessibleLineOffset(pane, line) + column;
}

qsizetype panePosition(const TextPane& pane, qsizetype offset) {
    if (pane.lineCount() == 0 || offset <= 0)
        return 0;
    if (offset >= accessibleLength(pane))
        return pane.textLength();
    const qsizetype line = accessibleLineAt(pane, offset);
    return pane.lineStart(line) + (offset - accessibleLineOffset(pane, line));
}

QString accessibleText(const TextPane& pane, qsizetype from, qsizetype to) {
    const qsizetype n = accessibleLength(pane);
    from = std::clamp<qsizetype>(from, 0, n);
    to = std::clamp<qsizetype>(to, from, n);
    QString out;
    if (from == to)
        return out;
    out.reserve(to - from);
    for (qsizetype line = accessibleLineAt(pane, from);
         line < pane.lineCount() && accessibleLineOffset(pane, line) < to; ++line) {
        const qsizetype start = accessibleLineOffset(pane, line);
        const QStringView text = pane.lineView(line);
        const qsizetype a = std::max<qsizetype>(from - start, 0);
        // One past the line's text is its break, so a range that reaches it adds one LF.
        const qsizetype b = std::min<qsizetype>(to - start, text.size() + 1);
        const qsizetype textEnd = std::min(b, text.size());
        if (a < textEnd)
            out += text.mid(a, textEnd - a);
        if (b > text.size())
            out += u'\n';
    }
    return out;
}

std::optional<TextChange> textChange(QStringView before, QStringView after) {
    if (before == after)
        return std::nullopt;
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    // A surrogate pair is one character: the change starts before its first half.
    if (head > 0 && before[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = 0;
    // The bound keeps the common end from overlapping the common start: "aa" to "aaa" gives
    // position 2, nothing removed and "a" inserted.
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (tail > 0 && before[before.size() - tail].isLowSurrogate())
        --tail;
    return TextChange{head, before.mid(head, before.size() - head - tail).toString(),
                      after.mid(head, after.size() - head - tail).toString()};
}

} // namespace quorvane
