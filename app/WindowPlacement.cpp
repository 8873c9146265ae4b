#include "WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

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

} // namespace

void centreOnScreen(QWidget& window, Desktop desktop) {
    if (!placesOwnWindow(desktop))
        return;
    moveToCentre(window);
    if (!frameKnown(window))
        new CentreWhenFramed(window); // owned by the window
}

} // namespace quorvane::app
