#pragma once

// Every difference between the desktops the program runs on is decided here. What the desktop
// lets the program do with its own window. An X11 desktop lets a program
// place its window, read the pointer anywhere on the screen and ask for its window to be
// activated. A Wayland compositor keeps all three to itself: it places every window, tells a
// program where the pointer is only while the pointer is over that program's own windows, and
// activates a window when the user asks for it (a click, a key, a launcher's token), not
// because the window moved the focus.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <initializer_list>
#include <optional>

class QMenu;
class QString;
class QWidget;

namespace quorvane::app {

enum class Desktop { X11, Wayland };

// The desktop of the platform the program runs on: Wayland for Qt's Wayland platforms, X11 for
// every other one (the offscreen platform behaves like it).
Desktop currentDesktop();

// Whether Qt may start on its Wayland platform, decided as Qt decides it before the
// application object exists: the -platform argument, else QT_QPA_PLATFORM, else a Wayland
// session (XDG_SESSION_TYPE). Qt tries the platforms of a list in turn, so Wayland anywhere in
// it counts: what is chosen for Wayland is ignored by the other platforms.
bool mayStartOnWayland(const QStringList& arguments, const QString& platformVariable,
                       const QString& sessionType);

// Before the application object exists. A Wayland compositor without frames of its own (weston)
// leaves the window's frame to Qt, whose own frame offers minimise and maximise to every window
// and lets maximise resize even a window of fixed size. The program brings its own frame
// (ui/decoration/), which offers what the window's flags ask for, as an X11 window manager
// does; this picks it when Qt will start on Wayland, unless the user named a frame of their own
// (QT_WAYLAND_DECORATION), the program was built without it, or the Qt it runs with is not the
// one it was built with (the frame uses Qt's private interfaces). It is found next to the
// program in the build tree and under the library folder once installed.
void chooseWindowFrame(int argc, char* argv[]);

// X11: the program places its own window (WindowPlacement.h). Wayland: the compositor does.
bool placesOwnWindow(Desktop desktop);

// X11: the pointer coming over a control activates the window, so that the focus it moves there
// takes effect. Wayland: the compositor activates windows only on the user's request; the focus
// still moves inside the window and takes effect when the window is activated.
bool activatesOwnWindow(Desktop desktop);

// X11: the widths of the frame that the window manager will put around a window not yet shown,
// in the window's own pixels, asked of the window manager (_NET_REQUEST_FRAME_EXTENTS) so that
// the window can be placed by its frame before it first appears. Nothing when the window
// manager does not say within a moment, and on Wayland, where the compositor places windows.
std::optional<QMargins> frameBeforeShowing(Desktop desktop, QWidget& window);

// The text of the program's taskbar entry. X11: the window's icon name (WM_ICON_NAME and
// _NET_WM_ICON_NAME), which taskbars and window lists show instead of the window's caption.
// Wayland has no icon name: the taskbar names the program by its app id, through the desktop
// entry of that name, so nothing is set there.
void showInTaskbarAs(Desktop desktop, QWidget& window, const QString& text);

// X11: an open menu holds the pointer, and when an item is chosen with Enter and a click follows
// at once, the X server may give that click to the menu before the program has closed it; the
// menu, closed by then, would swallow it. The window's menus are made to hand such clicks to the
// window. Wayland delivers input to the surface under the pointer, so nothing is needed there.
void handClosedMenuClicksToWindow(Desktop desktop, QWidget& window,
                                  std::initializer_list<QMenu*> menus);

// What the window knows of the pointer when a menu opens: the point that the platform reports
// and whether the pointer has ever been over the window.
struct PointerSeen {
    QPoint point;
    bool visitedWindow = false;
};

// The screen point at which a button's menu opens. On X11 it is the pointer, wherever it is,
// also when the button was pressed from the keyboard. On Wayland the pointer is known only
// where it was last seen over the program's windows: the menu opens there when that place is
// inside the window, and otherwise just below the button's bottom-left corner.
QPoint menuPoint(Desktop desktop, const PointerSeen& pointer, const QRect& window,
                 const QRect& button);

} // namespace quorvane::app
