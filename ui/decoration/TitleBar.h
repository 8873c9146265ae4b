#pragma once

// The program's own window frame for Wayland compositors that leave the frame to the client.
// Qt's Wayland platform draws that frame through a decoration plugin; the one Qt brings offers
// minimise and maximise to every window, and maximise resizes even a window of fixed size. The
// plugin of this folder (WaylandTitleBar) draws instead a title bar that offers what the
// window's flags ask for, as an X11 window manager does: a fixed-size window with a title and
// a close button gets exactly those. This header is the part without Qt's Wayland library: the
// buttons a window is offered and where everything lies in the frame, so that the tests reach
// it; WaylandTitleBar.cpp paints the frame and answers the pointer.

#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace quorvane::decoration {

enum class TitleButton { None, Minimise, Maximise, Close };

// The buttons of a window's title bar.
struct TitleButtons {
    bool minimise = false;
    bool maximise = false;
    bool close = false;
    bool operator==(const TitleButtons&) const = default;
};

// The buttons a window asks for with its flags. A window that customises its frame
// (Qt::CustomizeWindowHint) or names any button gets the buttons it names; one that does
// neither gets them all. Maximise is never offered to a window whose size cannot change,
// whatever its flags say.
TitleButtons buttonsFor(Qt::WindowFlags flags, bool fixedSize);

// Where the frame's parts lie, in the logical pixels of the whole surface: the window's
// contents inside, the border around them and the title bar above.
class FrameLayout {
public:
    static constexpr int Border = 4;

    // The title bar's height for a caption font whose lines are fontHeight high.
    static int titleHeight(int fontHeight);
    // The frame's widths around the window's contents.
    static QMargins margins(int titleHeight);

    FrameLayout(QSize surface, int titleHeight, TitleButtons buttons);

    // The window's own contents, inside the frame.
    QRectF contents() const;
    QRect titleBar() const;
    // Empty for a button the window is not offered.
    QRect button(TitleButton which) const;
    TitleButton buttonAt(QPointF point) const;
    // The part of the title bar left for the icon and the caption.
    QRect captionArea() const;

private:
    QSize surface_;
    int titleHeight_;
    TitleButtons buttons_;
};

} // namespace quorvane::decoration
