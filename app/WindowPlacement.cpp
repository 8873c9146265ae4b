#include "WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <optional>

namespace quorvane::app {
namespace {

bool frameKnown(const QWidget& window) {
    return window.frameGeometry().size() != window.size();
}

void moveToCentre(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = window.frameGeometry().size();
    // A window's position is that of its frame's top-left corner.
    window.move(area.x() + (area.width() - frame.width()) / 2,
                area.y() + (area.height() - frame.height()) / 2);
}

// Places the window again once its frame is known. It gives up at the first paint, so that a
// window without a frame (or one the user moves later) is never moved behind the user's back.
class CentreWhenFramed : public QObject {
public:
    explicit CentreWhenFramed(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_) {
            if (frameKnown(window_)) {
                moveToCentre(window_);
                deleteLater();
            } else if (event->type() == QEvent::Paint) {
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget& window_;
};

// Places a window not yet shown so that the frame the window manager will put around it lies
// in the middle of the screen. The client area is placed, not the frame: the window manager
// keeps a client area where it was asked to be and builds the frame around it.
bool centreBeforeFraming(QWidget& window, Desktop desktop) {
    const QScreen* screen = window.screen();
    const std::optional<QMargins> frame = frameBeforeShowing(desktop, window);
    if (!screen || !frame)
        return false;
    const QRect area = screen->geometry();
    const QSize outer = window.size().grownBy(*frame);
    const QPoint client(area.x() + (area.width() - outer.width()) / 2 + frame->left(),
                        area.y() + (area.height() - outer.height()) / 2 + frame->top());
    window.setGeometry(QRect(client, window.size()));
    return true;
}

} // namespace

void centreOnScreen(QWidget& window, Desktop desktop) {
    if (!placesOwnWindow(desktop))
        return;
    // Where the window manager tells the frame before the window is first shown, the window
    // first appears where it belongs; elsewhere it is placed again once framed.
    if (!window.isVisible() && centreBeforeFraming(window, desktop))
        return;
    moveToCentre(window);
    if (!frameKnown(window))
        new CentreWhenFramed(window); // owned by the window
}

} // namespace quorvane::app
