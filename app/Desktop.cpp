#include "app/Desktop.h"

#include <QGuiApplication>

namespace quorvane::app {

Desktop currentDesktop() {
    // "wayland", "wayland-egl" and the like.
    return QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))
               ? Desktop::Wayland
               : Desktop::X11;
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
