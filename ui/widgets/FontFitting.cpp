#include "HoverFrame.h"
#include "TextPaneLayout.h"
#include "TextPaneView.h"

#include <QFontMetricsF>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// A space at a break may overhang the width.
QStringView withoutTrailingSpace(QStringView text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Every line's width is estimated from its letters' advances; only the widest few are
// measured as laid out (with kerning), which keeps this cheap for a long text.
std::vector<QStringView> widestByEstimate(const std::vector<QStringView>& lines,
                                          const QFontMetricsF& metrics) {
    std::array<double, 256> advance{};
    advance.fill(-1);
    const auto estimate = [&](QStringView line) {
        double x = 0;
        for (const QChar c : line) {
            if (c.unicode() >= advance.size())
                x += metrics.averageCharWidth();
            else {
                double& a = advance[c.unicode()];
                if (a < 0)
                    a = metrics.horizontalAdvance(c);
                x += a;
            }
        }
        return x;
    };
    std::vector<std::pair<double, std::size_t>> estimates;
    estimates.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        estimates.emplace_back(estimate(lines[i]), i);
    const auto widestFew =
        estimates.begin() + std::min<std::size_t>(detail::MeasuredLongestLines, lines.size());
    std::partial_sort(estimates.begin(), widestFew, estimates.end(), std::greater<>());
    std::vector<QStringView> widest;
    for (auto it = estimates.begin(); it != widestFew; ++it)
        widest.push_back(lines[it->second]);
    return widest;
}

// Hinted advances are rounded letter by letter, so a narrower font is not narrower in exact
// proportion: measures again until the lines fit.
QFont narrowedToFit(QFont font, const std::vector<QStringView>& lines, const QPaintDevice* device,
                    int width, int minimumStretch) {
    const auto widestIn = [&](const QFont& f) {
        const QFontMetricsF m(f, device);
        double widest = 0;
        for (const QStringView line : lines)
            widest = std::max(widest, m.horizontalAdvance(line.toString()));
        return widest;
    };
    double widest = widestIn(font);
    int stretch = font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
    for (int round = 0; round < 4 && widest > width && stretch > minimumStretch; ++round) {
        stretch = std::max(minimumStretch, std::min(stretch - 1, int(stretch * width / widest)));
        font.setStretch(stretch);
        widest = widestIn(font);
    }
    return font;
}

} // namespace

void TextPaneView::narrowFontToFitLines(int minimumStretch) {
    if (wrap_ != Wrap::AtWidth || lineCount() == 0)
        return;
    const int width = this->width() - 2 * HoverFrameWidth -
                      verticalScrollBar()->sizeHint().width() - 2 * detail::TextMargin;
    if (width <= 0)
        return;
    std::vector<QStringView> lines;
    lines.reserve(std::size_t(lineCount()));
    for (qsizetype i = 0; i < lineCount(); ++i)
        lines.push_back(withoutTrailingSpace(model_->lineView(i)));
    const QFont narrow =
        narrowedToFit(font(), widestByEstimate(lines, QFontMetricsF(font(), viewport())),
                      viewport(), width, minimumStretch);
    if (narrow != font())
        setFont(narrow);
}

} // namespace quorvane
