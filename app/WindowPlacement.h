#pragma once

#include "Desktop.h"

class QWidget;

namespace quorvane::app {

// Places a top-level window, its frame and title bar counted in, in the middle of its screen.
// A window not yet shown is placed by the frame that the window manager says it will give it,
// so that it first appears in the middle. Where the window manager does not say, the frame is
// unknown until the window is framed; the window is then placed again as soon as the frame is
// known, before it is first painted. On Wayland the compositor places every window and a
// program cannot: the window is left where it is.
void centreOnScreen(QWidget& window, Desktop desktop = currentDesktop());

} // namespace quorvane::app
