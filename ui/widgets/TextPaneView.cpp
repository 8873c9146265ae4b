/*
 * Shows a TextPane read-only in a scroll area, with selection, copying and scrolling but no
 * editing. TextPaneLayout (lines_) says where each line lies in content coordinates; the view
 * turns viewport points into content points by adding the scroll bars' values, and back again by
 * subtracting them. The selection lives in the model, and anchor_ marks its fixed end while the
 * mouse or keyboard moves the other. refresh() must run after any change of model, wrap mode or
 * font: it re-estimates the content width, resets the scroll ranges and tells assistive
 * technology. Two timers do deferred work: one finishes wrapping after a paint, the other scrolls
 * during a drag outside the viewport.
 */
#include "TextPaneView.h"

#include "QtColour.h"
#include "TextPaneAccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>

namespace quorvane {

using detail::TextMargin;

namespace {

// Each tick moves the scroll bars one single step towards the pointer. Vertically that step is one
// row, so a held drag scrolls about 20 rows a second.
constexpr int AutoScrollIntervalMs = 50;

// Double-clicking extends a selection over a run of these characters; any other character is
// selected on its own.
bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// The font is handed to lines_ at once so that rowHeight() is right before the first refresh().
TextPaneView::TextPaneView(QWidget* parent) : HoverFramed(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setMouseTracking(true); // mouseMoved() also without a button held
    lines_.setFont(font());
}

TextPaneView::~TextPaneView() = default;

void TextPaneView::setModel(TextPane* model) {
    // Positions in the old text mean nothing in the new one, so the anchor goes back to the start.
    model_ = model;
    anchor_ = 0;
    lines_.setModel(model);
    refresh();
}

// Returning early on an unchanged mode spares a refresh, which re-measures the longest lines.
void TextPaneView::setWrap(Wrap wrap) {
    if (wrap == wrap_)
        return;
    wrap_ = wrap;
    // Wrapped lines never reach past the viewport's width, so the bar is hidden and its value is
    // reset. Otherwise an old horizontal offset would still shift the wrapped text.
    setHorizontalScrollBarPolicy(wrap == Wrap::None ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setValue(0);
    lines_.setWrapping(wrap == Wrap::AtWidth);
    refresh();
}

void TextPaneView::setHideSelection(bool hide) {
    if (hide == hideSelection_)
        return;
    hideSelection_ = hide;
    viewport()->update();
}

// The exact width of every line would need a layout of every line; the widest lines in
// characters are measured at each refresh and any line that comes into view widens the range.
void TextPaneView::widenFor(qsizetype firstLine, qsizetype lastLine) {
    // Only ever widens: contentWidth_ shrinks only when refresh() re-estimates it. For example, at
    // 300 px a line scrolled into view measuring 420 px makes it 420 and extends the horizontal
    // range.
    if (wrap_ != Wrap::None || lineCount() == 0)
        return;
    int widest = contentWidth_;
    for (qsizetype i = firstLine; i <= lastLine; ++i)
        widest = std::max(widest, lines_.lineWidth(i));
    if (widest != contentWidth_) {
        contentWidth_ = widest;
        updateScrollBars();
    }
}

void TextPaneView::widenForScreen() {
    if (lineCount() == 0)
        return;
    const int top = verticalScrollBar()->value();
    // Measures the lines from the viewport's top row to its bottom row, in content coordinates.
    widenFor(lines_.lineAtY(top), lines_.lineAtY(top + viewport()->height()));
}

// ---- scrolling -----------------------------------------------------------------------------

void TextPaneView::updateScrollBars() {
    const int rowHeight = lines_.rowHeight();
    const QSize size = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    v->setSingleStep(rowHeight);
    // One row is kept in view across a page step. At 400 px high with 20 px rows, a page is 380
    // px.
    v->setPageStep(std::max(rowHeight, size.height() - rowHeight));
    // With wrapping, contentHeight() may still be an estimate; timerEvent() calls this again once
    // every line is laid out.
    v->setRange(0, std::max(0, lines_.contentHeight() - size.height()));
    QScrollBar* h = horizontalScrollBar();
    h->setSingleStep(std::max(1, rowHeight));
    h->setPageStep(std::max(1, size.width() - lines_.breakWidth()));
    // The margin on both sides is included. Content 1000 px wide in a 600 px viewport gives a
    // range of 1000 + 4 - 600 = 404.
    h->setRange(0, wrap_ == Wrap::None ? std::max(0, contentWidth_ + 2 * TextMargin - size.width())
                                       : 0);
}

void TextPaneView::refresh() {
    // Cached layouts are dropped first, so the width estimate and the screen measurement below use
    // the current text.
    lines_.textMayHaveChanged();
    contentWidth_ = wrap_ == Wrap::None ? lines_.longestLinesWidth() : 0;
    // The scroll range is set before widenForScreen() reads the vertical value, so the value is
    // already clamped to the new content.
    updateScrollBars();
    widenForScreen();
    viewport()->update();
    reportToAccessibility(true);
}

void TextPaneView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A change of width also changes the wrap width; the next layout call notices it and estimates
    // every line's height again.
    updateScrollBars();
}

// The horizontal change is ignored because the whole viewport is repainted anyway. Only a vertical
// move brings new lines whose width may exceed the range.
void TextPaneView::scrollContentsBy(int, int dy) {
    if (dy != 0)
        widenForScreen();
    viewport()->update();
}

void TextPaneView::scrollToTop() {
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

QPoint TextPaneView::scrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QRect TextPaneView::characterRect(qsizetype position) const {
    return lines_.characterRect(position).translated(-scrollOffset());
}

qsizetype TextPaneView::positionAt(QPoint p) const {
    return lines_.positionAt(p + scrollOffset());
}

// A rect above the view is aligned with the top, one below with the bottom, but never past its own
// top. At 400 px high and value 0, a rect covering 500 to 519 sets 120. A rect taller than the
// view therefore shows its top.
void TextPaneView::ensureVisible(QRect r) {
    const QSize size = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    if (r.top() < v->value())
        v->setValue(r.top());
    else if (r.bottom() >= v->value() + size.height())
        v->setValue(std::min(r.top(), r.bottom() + 1 - size.height()));
    if (wrap_ == Wrap::None) {
        QScrollBar* h = horizontalScrollBar();
        // The margin stays in view beside the character, so a selection starting in column 0 is
        // not cut at the edge.
        const int left = r.left() - TextMargin;
        if (left < h->value())
            h->setValue(left);
        else if (r.right() + TextMargin >= h->value() + size.width())
            h->setValue(std::min(left, r.right() + TextMargin + 1 - size.width()));
    }
}

void TextPaneView::scrollToSelection() {
    if (model_)
        scrollToRange(model_->selectionStart(), model_->selectionLength());
}

void TextPaneView::scrollToRange(qsizetype start, qsizetype length) {
    if (lineCount() == 0)
        return;
    // Character rects are in content coordinates, which is what ensureVisible() compares with the
    // scroll values.
    const QRect first = lines_.characterRect(start);
    QRect whole = first;
    if (length > 0) {
        whole |= lines_.characterRect(start + length - 1);
    }
    const QSize size = viewport()->size();
    // When the first and last characters together do not fit, only the first is brought into view.
    // With wrapping, the width never decides this.
    const bool fits = whole.height() <= size.height() &&
                      (wrap_ == Wrap::AtWidth || whole.width() + 2 * TextMargin <= size.width());
    ensureVisible(fits ? whole : first);
}

// ---- painting ------------------------------------------------------------------------------

bool TextPaneView::selectionShown() const {
    // Even with hideSelection_ set, the selection still shows while the view has focus.
    return model_ && model_->selectionLength() > 0 && (!hideSelection_ || hasFocus());
}

void TextPaneView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const qsizetype n = lineCount();
    if (n == 0)
        return;
    // A zero-interval timer fires only once control returns to the event loop, after this paint
    // has reached the screen.
    if (!lines_.wrappingComplete()) // the lines below the screen, once this paint is on it
        finishWrapping_.start(0, this);
    const QRect area = event->rect();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    painter.setPen(palette().color(QPalette::Text));

    const bool showSelection = selectionShown();
    const qsizetype selStart = model_->selectionStart();
    const qsizetype selEnd = selStart + model_->selectionLength();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));

    // The damaged area is turned into content coordinates, so only the lines it touches are laid
    // out and drawn.
    const qsizetype first = lines_.lineAtY(area.top() + dy);
    const qsizetype last = lines_.lineAtY(area.bottom() + dy);
    for (qsizetype i = first; i <= last; ++i) {
        const QTextLayout& layout = lines_.layoutOf(i);
        const QPointF origin(TextMargin - dx, lines_.lineTop(i) - dy);
        QList<QTextLayout::FormatRange> selections;
        bool breakSelected = false;
        if (showSelection) {
            const qsizetype start = model_->lineStart(i);
            const qsizetype length = model_->lineView(i).size();
            // The selection is clipped to this line's characters. For a line starting at 10 with 5
            // characters, selection 12 to 16 gives columns 2 to 5.
            const qsizetype from = std::max<qsizetype>(selStart - start, 0);
            const qsizetype to = std::min<qsizetype>(selEnd - start, length);
            if (from < to)
                selections.push_back({int(from), int(to - from), selected});
            // Checks whether the selection covers the position just past the line's text, where
            // its break lies. In that example 12 <= 15 and 16 > 15, so it does.
            breakSelected = selStart <= start + length && selEnd > start + length;
        }
        layout.draw(&painter, origin, selections);
        if (breakSelected) {
            const QTextLine row = layout.lineAt(layout.lineCount() - 1);
            // The break is drawn as a highlighted box, breakWidth() wide, after the end of the
            // last wrapped row.
            const qreal x = row.cursorToX(row.textStart() + row.textLength());
            painter.fillRect(QRectF(origin.x() + x, origin.y() + row.y(), lines_.breakWidth(),
                                    lines_.rowHeight()),
                             palette().brush(QPalette::Highlight));
        }
    }
}

bool TextPaneView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Copying belongs to the focused pane even when the window has a shortcut for the keys.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver these keys to keyPressEvent() instead of firing
        // the window's shortcut.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            event->accept();
            return true;
        }
    }
    return HoverFramed::event(event);
}

void TextPaneView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the row height and every line's width, so everything is measured again.
    if (event->type() == QEvent::FontChange) {
        lines_.setFont(font());
        refresh();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

// The text is drawn on the viewport's background, whose palette changes with the view's, the
// application's or a new style's, or when set on its own. The lines laid out hold the
// colours drawn on the old background.
bool TextPaneView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // This drops the kept unwrapped layouts, whose formats carry colours made for the old
        // background.
        lines_.textMayHaveChanged();
        viewport()->update();
    }
    return HoverFramed::viewportEvent(event);
}

QColor TextPaneView::drawnColour(Colour c) const {
    const QWidget* area = viewport();
    // The model's colour is passed to readableOn() together with the viewport's actual background
    // colour. This is the DrawnColour the layout draws with.
    return readableOn(toQColor(c), area->palette().color(area->backgroundRole()));
}

// Whether the selection shows depends on focus when hideSelection_ is set, so the view repaints.
void TextPaneView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (hideSelection_)
        viewport()->update();
}

void TextPaneView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (hideSelection_)
        viewport()->update();
}

// ---- selection and input -------------------------------------------------------------------

QString TextPaneView::selectedText() const {
    QString out;
    if (!model_ || model_->selectionLength() == 0 || lineCount() == 0)
        return out;
    const qsizetype end = model_->selectionStart() + model_->selectionLength();
    // Only the first line starts partway through, at the selection's start column; each later line
    // starts at column 0.
    auto [line, column] = model_->lineAt(model_->selectionStart());
    for (; line < lineCount(); ++line, column = 0) {
        const qsizetype start = model_->lineStart(line);
        if (start >= end)
            break;
        const QStringView text = model_->lineView(line);
        const qsizetype from = std::min(column, text.size());
        // The end is clipped to the line's text. Any part of the selection lying in the break is
        // handled just below.
        const qsizetype to = std::min(end - start, text.size());
        if (from < to)
            out += text.mid(from, to - from);
        // The break counts when the selection holds its CR; an LF alone is half a break.
        if (column <= text.size() && end > start + text.size())
            out += u'\n';
    }
    return out;
}

// An empty selection leaves the clipboard as it was.
void TextPaneView::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TextPaneView::selectTo(qsizetype position) {
    if (!model_)
        return;
    // The anchor and the new position may come in either order. Anchor 10 and position 4 give
    // start 4, length 6.
    model_->setSelection(std::min(anchor_, position), std::abs(position - anchor_));
    viewport()->update();
    reportToAccessibility(false);
}

// The caret is the end of the selection away from the anchor, or the start when the anchor sits at
// the end. An empty selection gives its single position.
qsizetype TextPaneView::cursorPosition() const {
    if (!model_)
        return 0;
    const qsizetype start = model_->selectionStart();
    const qsizetype end = start + model_->selectionLength();
    return anchor_ == end && start != end ? start : end;
}

// Comparing the text costs a pass over it, paid only while assistive technology listens.
void TextPaneView::reportToAccessibility(bool textMayHaveChanged) {
    // With no listener, the report is dropped. The next one created records the state silently on
    // its first update.
    if (!QAccessible::isActive()) {
        accessibleReport_.reset();
        return;
    }
    if (!accessibleReport_)
        accessibleReport_ = std::make_unique<AccessibleTextReport>();
    accessibleReport_->update(*this, textMayHaveChanged);
}

void TextPaneView::selectWordAt(qsizetype position) {
    if (lineCount() == 0)
        return;
    const auto [line, column] = model_->lineAt(position);
    const QStringView text = model_->lineView(line);
    const qsizetype start = model_->lineStart(line);
    // A position past the line's text selects nothing and leaves the anchor at the line's end.
    if (column >= text.size()) {
        anchor_ = start + text.size();
        selectTo(anchor_);
        return;
    }
    qsizetype from = column;
    qsizetype to = column + 1;
    // In "foo_bar baz", column 2 spreads over columns 0 to 7. A blank at column 7 would select
    // only itself.
    if (isWordCharacter(text[column])) {
        while (from > 0 && isWordCharacter(text[from - 1]))
            --from;
        while (to < text.size() && isWordCharacter(text[to]))
            ++to;
    }
    anchor_ = start + from;
    selectTo(start + to);
}

void TextPaneView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        if (model_) {
            anchor_ = 0;
            selectTo(model_->textLength());
        }
        return;
    }
    // Ctrl+Home and Ctrl+End are tested before plain Home and End. Otherwise they would scroll
    // only horizontally.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Home) {
            scrollToTop();
            return;
        }
        if (event->key() == Qt::Key_End) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            return;
        }
    }
    if (event->key() == Qt::Key_Home) {
        horizontalScrollBar()->setValue(0);
        return;
    }
    if (event->key() == Qt::Key_End) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
        return;
    }
    // The arrows and the page keys scroll; everything else, typing included, goes unused.
    QAbstractScrollArea::keyPressEvent(event);
}

void TextPaneView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !model_) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    // Shift extends the current selection. The old anchor is kept only while it is still one of
    // the selection's ends; otherwise the selection's start becomes the anchor.
    if (event->modifiers() & Qt::ShiftModifier) {
        // The anchor of an earlier drag holds only while the selection still ends there.
        const qsizetype start = model_->selectionStart();
        if (anchor_ != start && anchor_ != start + model_->selectionLength())
            anchor_ = start;
    } else {
        anchor_ = position;
    }
    selectTo(position);
    // selecting_ is set only by a left press over a model, so drags and auto-scroll follow only
    // such presses.
    selecting_ = true;
    lastMouse_ = event->position().toPoint();
}

void TextPaneView::mouseMoveEvent(QMouseEvent* event) {
    // Emitted on every move, with or without a button held, because mouse tracking is on.
    Q_EMIT mouseMoved();
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    lastMouse_ = event->position().toPoint();
    selectTo(positionAt(lastMouse_));
    if (viewport()->rect().contains(lastMouse_))
        autoScroll_.stop();
    else if (!autoScroll_.isActive())
        autoScroll_.start(AutoScrollIntervalMs, this);
}

void TextPaneView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
        autoScroll_.stop();
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TextPaneView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !model_) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The first press of a double click has already set a selection; this replaces it with the
    // word.
    selectWordAt(positionAt(event->position().toPoint()));
}

// Two timers: one lays out the rest of a wrapped text once the lines on screen have been
// painted; the other, while a drag is held outside the viewport, keeps scrolling towards the
// pointer.
void TextPaneView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == finishWrapping_.timerId()) {
        finishWrapping_.stop();
        if (!lines_.wrappingComplete()) {
            lines_.finishWrapping();
            // The content height is exact now, so the vertical range is corrected.
            updateScrollBars();
        }
        return;
    }
    if (event->timerId() != autoScroll_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // A release missed outside the widget leaves the timer running; it stops itself here.
    if (!selecting_) {
        autoScroll_.stop();
        return;
    }
    const QRect r = viewport()->rect();
    if (lastMouse_.y() < r.top())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (lastMouse_.y() > r.bottom())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (lastMouse_.x() < r.left())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (lastMouse_.x() > r.right())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The content under the pointer has moved, so the selection is extended to whatever now lies
    // there.
    selectTo(positionAt(lastMouse_));
}

} // namespace quorvane
