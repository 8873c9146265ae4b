#include "app/ClosedMenuClicks.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorvane::app {

ClosedMenuClicks::ClosedMenuClicks(QWidget& window) : QObject(&window), window_(window) {}

void ClosedMenuClicks::watch(QMenu* menu) {
    menu->installEventFilter(this);
}

bool ClosedMenuClicks::eventFilter(QObject* watched, QEvent* event) {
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

} // namespace quorvane::app
