/*
 * Works out the geometry of the window frame from three inputs: the surface size, the title bar's
 * height and the buttons offered. buttonsFor chooses the buttons from the window's flags, and
 * FrameLayout places the border, the title bar and the buttons. The buttons are laid out from the
 * right in button(), and both buttonAt and captionArea are built on that method, so all three
 * always agree.
 */
#include "TitleBar.h"

#include <algorithm>
#include <array>

namespace quorvane::decoration {

namespace {

constexpr int ButtonInset = 3; // between a button and the title bar's edges
constexpr int CloseGap = 2;    // keeps the close button apart from the others

} // namespace

// A window that neither sets CustomizeWindowHint nor names any button gets all three. With only
// WindowCloseButtonHint set, the result is {false, false, true}.
TitleButtons buttonsFor(Qt::WindowFlags flags, bool fixedSize) {
    constexpr Qt::WindowFlags named =
        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    const bool all = !flags.testFlag(Qt::CustomizeWindowHint) && !(flags & named);
    return {all || flags.testFlag(Qt::WindowMinimizeButtonHint),
            (all || flags.testFlag(Qt::WindowMaximizeButtonHint)) && !fixedSize,
            all || flags.testFlag(Qt::WindowCloseButtonHint)};
}

int FrameLayout::titleHeight(int fontHeight) {
    // The title bar is never less than 20 pixels high; a 14-pixel font gives 22.
    return std::max(20, fontHeight + 8);
}

QMargins FrameLayout::margins(int titleHeight) {
    return {Border, Border + titleHeight, Border, Border};
}

FrameLayout::FrameLayout(QSize surface, int titleHeight, TitleButtons buttons)
    : surface_(surface), titleHeight_(titleHeight), buttons_(buttons) {}

QRectF FrameLayout::contents() const {
    return QRectF(QRect(QPoint(0, 0), surface_).marginsRemoved(margins(titleHeight_)));
}

QRect FrameLayout::titleBar() const {
    return {Border, Border, std::max(0, surface_.width() - 2 * Border), titleHeight_};
}

// For a 200-pixel-wide surface with a 22-pixel title bar, the bar is (4, 4, 192, 22) and its right
// edge is at 195. right starts at 193 and side is 16, so close spans x 177 to 192; maximise is
// then at 159 and minimise at 143. Buttons that are not offered take no place.
QRect FrameLayout::button(TitleButton which) const {
    const QRect bar = titleBar();
    const int side = std::max(0, titleHeight_ - 2 * ButtonInset);
    int right = bar.right() - ButtonInset + 1; // one past the rightmost button's last pixel
    const std::array<std::pair<TitleButton, bool>, 3> fromTheRight{{
        {TitleButton::Close, buttons_.close},
        {TitleButton::Maximise, buttons_.maximise},
        {TitleButton::Minimise, buttons_.minimise},
    }};
    for (const auto& [button, offered] : fromTheRight) {
        if (!offered)
            continue;
        if (button == which)
            return {right - side, bar.top() + ButtonInset, side, side};
        // The extra gap applies only after close, so close stands apart from the rest.
        right -= side + (button == TitleButton::Close ? CloseGap : 0);
    }
    return {};
}

TitleButton FrameLayout::buttonAt(QPointF point) const {
    for (TitleButton which : {TitleButton::Close, TitleButton::Maximise, TitleButton::Minimise})
        if (QRectF(button(which)).contains(point))
            return which;
    return TitleButton::None;
}

QRect FrameLayout::captionArea() const {
    const QRect bar = titleBar();
    // The caption ends 6 pixels before the leftmost offered button, at 137 in the example above.
    // With no buttons, it ends 3 pixels inside the bar.
    int right = bar.right() - ButtonInset;
    for (TitleButton which : {TitleButton::Close, TitleButton::Maximise, TitleButton::Minimise})
        if (const QRect rect = button(which); !rect.isEmpty())
            right = std::min(right, rect.left() - 2 * ButtonInset);
    return QRect(QPoint(bar.left() + ButtonInset, bar.top()), QPoint(right, bar.bottom()));
}

} // namespace quorvane::decoration
