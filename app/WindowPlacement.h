#pragma once

class QWidget;

namespace quorvane::app {

// Places a top-level window, its frame and title bar counted in, in the middle of its screen.
// Until the window manager has framed a new window its frame is unknown; the window is then
// placed again as soon as the frame is known, before it is first painted. A compositor that
// places windows itself (Wayland) ignores both.
void centreOnScreen(QWidget& window);

} // namespace quorvane::app
