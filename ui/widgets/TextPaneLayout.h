#pragma once

// Where the lines of a text pane lie in its view's content area. The view tells it the model,
// the wrap mode and the font as they change; lines are measured on the viewport and wrapped at
// its width, and what was laid out is kept until one of those changes.

#include "Colour.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;
class QWidget;

namespace quorvane {

class TextPane;

namespace detail {

// Room between the viewport's edges and the text, so that the first character and a
// selection starting on it do not touch the edge.
inline constexpr int TextMargin = 2;
// Measuring a line as laid out costs far more than estimating it from its characters, so only
// this many of the longest lines are measured wherever the widest line is sought.
inline constexpr int MeasuredLongestLines = 8;

class TextPaneLayout {
public:
    // The colour that a model's colour is drawn in on the viewport's background.
    using DrawnColour = std::function<QColor(Colour)>;

    // Starts with no model, without wrapping, in the viewport's font.
    TextPaneLayout(const QWidget& viewport, DrawnColour drawnColour);
    ~TextPaneLayout();
    TextPaneLayout(const TextPaneLayout&) = delete;
    TextPaneLayout& operator=(const TextPaneLayout&) = delete;

    // Each of these drops every layout kept.
    void setModel(const TextPane* model);
    void setWrapping(bool wrap);
    void setFont(const QFont& font);

    int rowHeight() const { return rowHeight_; }
    // The room that a selected line break takes.
    int breakWidth() const { return breakWidth_; }

    // The model's text may have changed: wrapped lines keep their layouts only while their
    // text stays the same, which spares them on a refresh that changed only the selection.
    void textMayHaveChanged();

    qsizetype lineCount() const;
    QTextLayout& layoutOf(qsizetype line);
    int lineTop(qsizetype line);
    qsizetype lineAtY(int contentY);
    // With wrapping, estimated until the wrapping is complete.
    int contentHeight();
    int lineWidth(qsizetype line);
    // The widest of the longest lines in characters, all that the width is known from at first.
    int longestLinesWidth();

    // With wrapping, the lines below those asked about are laid out only when this is called.
    bool wrappingComplete() const;
    void finishWrapping();

    // In content coordinates.
    QRect characterRect(qsizetype position);
    qsizetype positionAt(QPoint contentPoint);

private:
    void updateMetrics();
    void clear();
    std::unique_ptr<QTextLayout> newLayout(qsizetype line) const;
    void startWrapping();
    void wrapThrough(qsizetype last);
    void wrapLine(qsizetype line, int width);
    int wrapWidth() const;

    const QWidget& viewport_;
    DrawnColour drawnColour_;
    const TextPane* model_ = nullptr;
    bool wrap_ = false;
    QFont font_;
    int rowHeight_ = 1;
    int breakWidth_ = 1;

    // Without wrapping: the layouts of recently drawn lines.
    std::unordered_map<qsizetype, std::unique_ptr<QTextLayout>> rowLayouts_;

    // With wrapping: every line's layout and the width it was laid out at, and the top of every
    // line (plus the total height), exact for the first exactLines_ lines and estimated after.
    std::vector<std::unique_ptr<QTextLayout>> wrapped_;
    std::vector<int> wrappedAt_;
    std::vector<int> tops_;
    qsizetype exactLines_ = 0;
    int wrappedWidth_ = -1;
    bool wrappedStale_ = true;
};

} // namespace detail
} // namespace quorvane
