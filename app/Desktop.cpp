#include "Desktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvane::app {

namespace {

// Hands the window the mouse buttons that reach a menu after it has closed.
class ClosedMenuClicks : public QObject {
public:
    explicit ClosedMenuClicks(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* menu = static_cast<QWidget*>(watched);
        QWindow* target = window_.windowHandle();
        if (menu->isVisible() || !target || !window_.isVisible())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (!window_.geometry().contains(global))
            return false; // outside the window: nothing of ours was meant
        // Through the window itself, so that the press reaches the control under the pointer and
        // the release that follows from the server goes where the press went.
        QMouseEvent forwarded(type, QPointF(target->mapFromGlobal(global)), mouse->globalPosition(),
                              mouse->button(), mouse->buttons(), mouse->modifiers(),
                              mouse->pointingDevice());
        forwarded.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(target, &forwarded);
        return true;
    }

private:
    QWidget& window_;
};

} // namespace

Desktop currentDesktop() {
    // "wayland", "wayland-egl" and the like.
    return QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))
               ? Desktop::Wayland
               : Desktop::X11;
}

bool placesOwnWindow(Desktop desktop) {
    return desktop == Desktop::X11;
}

bool activatesOwnWindow(Desktop desktop) {
    return desktop == Desktop::X11;
}

void handClosedMenuClicksToWindow(Desktop desktop, QWidget& window,
                                  std::initializer_list<QMenu*> menus) {
    if (desktop != Desktop::X11)
        return;
    auto* clicks = new ClosedMenuClicks(window); // owned by the window
    for (QMenu* menu : menus)
        menu->installEventFilter(clicks);
}

QPoint menuPoint(Desktop desktop, const PointerSeen& pointer, const QRect& window,
                 const QRect& button) {
    if (desktop == Desktop::X11)
        return pointer.point;
    // Before the pointer first comes over the window, the platform reports a point it never
    // saw, which may well lie inside the window.
    if (pointer.visitedWindow && window.contains(pointer.point))
        return pointer.point;
    return button.bottomLeft() + QPoint(0, 1);
}

} // namespace quorvane::app
