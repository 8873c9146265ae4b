#include "TextPaneLayout.h"

#include "TextPane.h"

#include <QFontMetricsF>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace quorvane::detail {

namespace {

// A drawn line's layout is kept while it may come back into view soon; past this many the
// cache starts again.
constexpr std::size_t RowLayoutCacheLimit = 512;
// How much of an unwrapped line is laid out and drawn; the rest is never shown.
constexpr qsizetype LaidOutCharacters = 20000;

QTextCharFormat toTextFormat(const TextPaneLayout::DrawnColour& drawn, const CharFormat& f) {
    QTextCharFormat format;
    if (f.colour)
        format.setForeground(drawn(*f.colour));
    if (f.bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

// Runs of equal formats over the first `length` characters of a line, those laid out; the plain
// ones are left out.
QList<QTextLayout::FormatRange> formatRanges(const TextPane& model,
                                             const TextPaneLayout::DrawnColour& drawn,
                                             qsizetype line, qsizetype length) {
    QList<QTextLayout::FormatRange> ranges;
    for (qsizetype from = 0; from < length;) {
        const CharFormat f = model.format(line, from);
        qsizetype to = from + 1;
        while (to < length && model.format(line, to) == f)
            ++to;
        if (f != CharFormat{})
            ranges.push_back({int(from), int(to - from), toTextFormat(drawn, f)});
        from = to;
    }
    return ranges;
}

int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, 0, INT_MAX));
}

} // namespace

TextPaneLayout::TextPaneLayout(const QWidget& viewport, DrawnColour drawnColour)
    : viewport_(viewport), drawnColour_(std::move(drawnColour)), font_(viewport.font()) {
    updateMetrics();
}

TextPaneLayout::~TextPaneLayout() = default;

void TextPaneLayout::setModel(const TextPane* model) {
    model_ = model;
    clear();
}

void TextPaneLayout::setWrapping(bool wrap) {
    wrap_ = wrap;
    clear();
}

void TextPaneLayout::setFont(const QFont& font) {
    font_ = font;
    updateMetrics();
    clear();
}

void TextPaneLayout::updateMetrics() {
    QFont bold = font_;
    bold.setBold(true);
    const QFontMetricsF regular(font_, &viewport_);
    const QFontMetricsF heavy(bold, &viewport_);
    rowHeight_ = std::max(1, int(std::ceil(std::max(regular.height(), heavy.height()))));
    breakWidth_ = std::max(1, int(std::ceil(regular.horizontalAdvance(u' '))));
}

void TextPaneLayout::clear() {
    rowLayouts_.clear();
    wrapped_.clear();
}

void TextPaneLayout::textMayHaveChanged() {
    rowLayouts_.clear();
    wrappedStale_ = true;
}

qsizetype TextPaneLayout::lineCount() const {
    return model_ ? model_->lineCount() : 0;
}

std::unique_ptr<QTextLayout> TextPaneLayout::newLayout(qsizetype line) const {
    // Without wrapping, a line is laid out only as far as anyone scrolls: a spellbook of one
    // huge line would otherwise cost seconds per paint.
    const TextPane& model = *model_;
    const QStringView text = model.lineView(line);
    auto layout = std::make_unique<QTextLayout>(
        (wrap_ ? text : text.left(LaidOutCharacters)).toString(), font_, &viewport_);
    QTextOption option;
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    if (!wrap_) {
        if (model.lineHasFormat(line))
            layout->setFormats(formatRanges(model, drawnColour_, line, layout->text().size()));
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
    }
    return layout;
}

QTextLayout& TextPaneLayout::layoutOf(qsizetype line) {
    if (wrap_) {
        wrapThrough(line);
        return *wrapped_[std::size_t(line)];
    }
    auto it = rowLayouts_.find(line);
    if (it == rowLayouts_.end()) {
        if (rowLayouts_.size() >= RowLayoutCacheLimit)
            rowLayouts_.clear();
        it = rowLayouts_.emplace(line, newLayout(line)).first;
    }
    return *it->second;
}

int TextPaneLayout::wrapWidth() const {
    return std::max(1, viewport_.width() - 2 * TextMargin);
}

// After a change of text or width every line's height is first estimated from its length; the
// lines are then laid out in order as far as they are asked about (those on screen, usually)
// and the rest after the next paint, so that a long text does not hold up the first paint.
void TextPaneLayout::startWrapping() {
    const int width = wrapWidth();
    const qsizetype n = lineCount();
    if (!wrappedStale_ && width == wrappedWidth_ && qsizetype(wrapped_.size()) == n)
        return;
    wrapped_.resize(std::size_t(n));
    wrappedAt_.resize(std::size_t(n), 0);
    tops_.assign(std::size_t(n) + 1, 0);
    const double perCharacter = QFontMetricsF(font_, &viewport_).averageCharWidth();
    qint64 y = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double rows = std::ceil(double(model_->lineView(i).size()) * perCharacter / width);
        y += std::max<qint64>(1, qint64(rows)) * rowHeight_;
        tops_[std::size_t(i) + 1] = clampToInt(y);
    }
    exactLines_ = 0;
    wrappedWidth_ = width;
    wrappedStale_ = false;
}

void TextPaneLayout::wrapLine(qsizetype line, int width) {
    auto& layout = wrapped_[std::size_t(line)];
    const bool fresh = !layout || layout->text() != model_->lineView(line);
    if (fresh)
        layout = newLayout(line);
    if (!fresh && wrappedAt_[std::size_t(line)] == width)
        return;
    layout->beginLayout();
    int rows = 0;
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLineWidth(width);
        row.setPosition(QPointF(0, rows * rowHeight_));
        ++rows;
    }
    layout->endLayout();
    wrappedAt_[std::size_t(line)] = width;
}

void TextPaneLayout::wrapThrough(qsizetype last) {
    startWrapping();
    last = std::min(last, lineCount() - 1);
    if (last < exactLines_)
        return;
    const int estimatedEnd = tops_[std::size_t(last) + 1];
    qint64 y = tops_[std::size_t(exactLines_)];
    for (qsizetype i = exactLines_; i <= last; ++i) {
        wrapLine(i, wrappedWidth_);
        y += std::max(1, wrapped_[std::size_t(i)]->lineCount()) * qint64(rowHeight_);
        tops_[std::size_t(i) + 1] = clampToInt(y);
    }
    // The lines still estimated move by as much as the exact ones differed from their estimate.
    const qint64 shift = qint64(tops_[std::size_t(last) + 1]) - estimatedEnd;
    if (shift != 0)
        for (auto it = tops_.begin() + last + 2; it != tops_.end(); ++it)
            *it = clampToInt(*it + shift);
    exactLines_ = last + 1;
}

bool TextPaneLayout::wrappingComplete() const {
    return !wrap_ || (!wrappedStale_ && wrappedWidth_ == wrapWidth() && exactLines_ == lineCount());
}

void TextPaneLayout::finishWrapping() {
    wrapThrough(lineCount() - 1);
}

int TextPaneLayout::lineTop(qsizetype line) {
    if (wrap_) {
        if (line > 0)
            wrapThrough(line - 1);
        else
            startWrapping();
        return tops_[std::size_t(line)];
    }
    return clampToInt(qint64(line) * rowHeight_);
}

qsizetype TextPaneLayout::lineAtY(int contentY) {
    const qsizetype n = lineCount();
    if (n == 0)
        return 0;
    if (wrap_) {
        startWrapping();
        // The line found among estimated heights is laid out, with those before it, and the
        // search repeated until it lands among exact ones.
        for (;;) {
            const auto it = std::upper_bound(tops_.begin(), tops_.begin() + n, contentY);
            const qsizetype line =
                std::clamp<qsizetype>(qsizetype(it - tops_.begin()) - 1, 0, n - 1);
            if (line < exactLines_)
                return line;
            wrapThrough(line);
        }
    }
    const qsizetype line = contentY < 0 ? 0 : contentY / rowHeight_;
    return std::clamp<qsizetype>(line, 0, n - 1);
}

int TextPaneLayout::contentHeight() {
    if (wrap_) {
        startWrapping();
        return tops_.back();
    }
    return clampToInt(qint64(lineCount()) * rowHeight_);
}

int TextPaneLayout::lineWidth(qsizetype line) {
    const QTextLayout& layout = layoutOf(line);
    const QTextLine row = layout.lineAt(0);
    const int end = int(std::min(model_->lineView(line).size(), LaidOutCharacters));
    return int(std::ceil(row.cursorToX(end))) + breakWidth_;
}

int TextPaneLayout::longestLinesWidth() {
    const qsizetype n = lineCount();
    if (n == 0)
        return 0;
    const TextPane& model = *model_;
    qsizetype longest = 0;
    for (qsizetype i = 0; i < n; ++i)
        longest = std::max(longest, model.lineView(i).size());
    int widest = 0;
    int measured = 0;
    for (qsizetype i = 0; i < n && measured < MeasuredLongestLines; ++i)
        if (model.lineView(i).size() == longest) {
            widest = std::max(widest, lineWidth(i));
            ++measured;
        }
    return widest;
}

QRect TextPaneLayout::characterRect(qsizetype position) {
    if (lineCount() == 0)
        return QRect(TextMargin, 0, breakWidth_, rowHeight_);
    auto [line, column] = model_->lineAt(position);
    const qsizetype length = model_->lineView(line).size();
    column = std::clamp<qsizetype>(column, 0, length);
    const QTextLayout& layout = layoutOf(line);
    QTextLine row = layout.lineForTextPosition(int(column));
    if (!row.isValid())
        row = layout.lineAt(layout.lineCount() - 1);
    const qreal x1 = row.cursorToX(int(column));
    const qreal x2 = column < length ? row.cursorToX(int(column + 1)) : x1 + breakWidth_;
    const int left = TextMargin + int(std::floor(std::min(x1, x2)));
    const int right = TextMargin + int(std::ceil(std::max(x1, x2)));
    return QRect(left, lineTop(line) + int(row.y()), std::max(1, right - left), rowHeight_);
}

qsizetype TextPaneLayout::positionAt(QPoint contentPoint) {
    if (lineCount() == 0)
        return 0;
    const int y = contentPoint.y();
    const qsizetype line = lineAtY(y);
    const QTextLayout& layout = layoutOf(line);
    const int rowIndex = std::clamp((y - lineTop(line)) / rowHeight_, 0, layout.lineCount() - 1);
    const QTextLine row = layout.lineAt(rowIndex);
    int column = row.xToCursor(contentPoint.x() - TextMargin, QTextLine::CursorBetweenCharacters);
    // A row broken at a blank ends after it, where the next row starts: a click past the end
    // of the row belongs to the row clicked, before its blank.
    const int rowEnd = row.textStart() + row.textLength();
    if (rowIndex + 1 < layout.lineCount() && column >= rowEnd && rowEnd > row.textStart() &&
        layout.text().at(rowEnd - 1).isSpace())
        column = rowEnd - 1;
    return model_->lineStart(line) + column;
}

} // namespace quorvane::detail
