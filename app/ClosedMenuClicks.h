#pragma once

#include <QObject>

class QMenu;
class QWidget;

namespace quorvane::app {

// Hands the window the mouse buttons that reach a menu after it has closed. On X11 an open menu
// holds the pointer; when an item is chosen with Enter and a click follows at once, the X
// server may give that click to the menu before the program has closed it, and the menu, closed
// by then, would swallow it: the click on a list right after the menu did nothing.
class ClosedMenuClicks : public QObject {
public:
    // Owned by the window.
    explicit ClosedMenuClicks(QWidget& window);

    void watch(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};

} // namespace quorvane::app
