#include "WaylandTitleBar.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QStyleHints>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

namespace quorvane::decoration {

namespace {

QFont captionFont() {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    return font;
}

// Whether the window is the one the user works in: it has the keyboard, or one of its menus
// has. Qt counts a window active also while a dialog of its own has the keyboard, but the
// desktop marks the dialog alone then, and so does the frame.
bool holdsFocus(const QWindow* window) {
    const QWindow* focus = QGuiApplication::focusWindow();
    while (focus && focus != window && (focus->type() == Qt::Popup || focus->type() == Qt::ToolTip))
        focus = focus->transientParent();
    return focus == window;
}

int captionTitleHeight() {
    return FrameLayout::titleHeight(QFontMetrics(captionFont()).height());
}

// A raised bevel, or a sunken one while pressed, in the palette's button colours.
void drawBevel(QPainter& painter, const QRect& rect, const QPalette& palette, bool sunken) {
    painter.fillRect(rect, palette.color(QPalette::Button));
    const QColor outerLight = palette.color(sunken ? QPalette::Shadow : QPalette::Light);
    const QColor outerDark = palette.color(sunken ? QPalette::Light : QPalette::Shadow);
    const QColor innerDark = palette.color(QPalette::Dark);
    painter.setPen(outerLight);
    painter.drawLine(rect.topLeft(), rect.topRight() - QPoint(1, 0));
    painter.drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));
    painter.setPen(outerDark);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.setPen(innerDark);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (sunken) {
        painter.drawLine(inner.topLeft(), inner.topRight() - QPoint(1, 0));
        painter.drawLine(inner.topLeft(), inner.bottomLeft() - QPoint(0, 1));
    } else {
        painter.drawLine(inner.bottomLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomRight());
    }
}

// The button's symbol, in the button text colour, moved by a pixel while the button is down.
void drawSymbol(QPainter& painter, TitleButton button, QRectF rect, const QPalette& palette,
                bool sunken, bool maximised) {
    const qreal inset = rect.width() * 0.3;
    rect = rect.adjusted(inset, inset, -inset, -inset);
    if (sunken)
        rect.translate(1, 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, button == TitleButton::Close);
    QPen pen(palette.color(QPalette::ButtonText), button == TitleButton::Close ? 1.8 : 1.0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    switch (button) {
    case TitleButton::Close:
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomLeft());
        break;
    case TitleButton::Maximise: {
        const QRect box = rect.toAlignedRect().adjusted(0, 0, -1, -1);
        const QRect shown =
            maximised ? box.adjusted(0, box.height() / 3, -box.width() / 3, 0) : box;
        painter.drawRect(shown);
        painter.drawLine(shown.topLeft() + QPoint(0, 1), shown.topRight() + QPoint(0, 1));
        break;
    }
    case TitleButton::Minimise: {
        const QRect box = rect.toAlignedRect();
        painter.fillRect(QRect(box.left(), box.bottom() - 1, box.width(), 2),
                         palette.color(QPalette::ButtonText));
        break;
    }
    case TitleButton::None:
        break;
    }
    painter.restore();
}

} // namespace

WaylandTitleBar::WaylandTitleBar() {
    // The title bar shows whether its window is the active one; the compositor's activation
    // reaches the application as a change of the focus window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (window() && holdsFocus(window()) != active_)
            repaint();
    });
}

QMargins WaylandTitleBar::margins(MarginsType type) const {
    // No shadows: the whole frame is border and title bar.
    if (type == ShadowsOnly)
        return {};
    return FrameLayout::margins(captionTitleHeight());
}

FrameLayout WaylandTitleBar::layout(QSize surface) const {
    const QWindow* const shown = window();
    const bool fixedSize = shown->minimumSize() == shown->maximumSize();
    return {surface, captionTitleHeight(), buttonsFor(shown->flags(), fixedSize)};
}

FrameLayout WaylandTitleBar::currentLayout() const {
    return layout(window()->frameGeometry().size());
}

void WaylandTitleBar::paint(QPaintDevice* device) {
    const qreal ratio = device->devicePixelRatioF();
    const QRect surface(0, 0, qRound(device->width() / ratio), qRound(device->height() / ratio));
    const FrameLayout frame = layout(surface.size());
    const QPalette palette = QGuiApplication::palette();
    active_ = holdsFocus(window());

    QPainter painter(device);
    // The border: the window's face colour between a dark outer line and a light inner one.
    painter.fillRect(surface, palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawRect(surface.adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(QPalette::Light));
    painter.drawRect(surface.adjusted(1, 1, -2, -2));

    // The title bar: the selection colours while the window is active, greys otherwise, as
    // the window lists of the desktop mark the current window.
    const QRect bar = frame.titleBar();
    const QColor start = active_ ? palette.color(QPalette::Active, QPalette::Highlight)
                                 : palette.color(QPalette::Dark).darker(125);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, start.lighter(active_ ? 150 : 120));
    painter.fillRect(bar, gradient);

    QRect caption = frame.captionArea();
    if (const QIcon icon = window()->icon(); !icon.isNull()) {
        const int side = std::min(16, bar.height() - 4);
        const QRect place(caption.left(), bar.top() + (bar.height() - side) / 2, side, side);
        icon.paint(&painter, place, Qt::AlignCenter, active_ ? QIcon::Normal : QIcon::Disabled);
        caption.setLeft(place.right() + 5);
    }
    painter.setFont(captionFont());
    painter.setPen(
        palette.color(active_ ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
    const QString title =
        painter.fontMetrics().elidedText(window()->title(), Qt::ElideRight, caption.width());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    const bool maximised = window()->windowStates().testFlag(Qt::WindowMaximized);
    for (TitleButton button : {TitleButton::Minimise, TitleButton::Maximise, TitleButton::Close}) {
        const QRect rect = frame.button(button);
        if (rect.isEmpty())
            continue;
        const bool sunken = held_ == button && heldUnderPointer_;
        drawBevel(painter, rect, palette, sunken);
        drawSymbol(painter, button, rect, palette, sunken, maximised);
    }
}

bool WaylandTitleBar::handleMouse(QtWaylandClient::QWaylandInputDevice* inputDevice,
                                  const QPointF& local, const QPointF& global,
                                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(modifiers);
    const FrameLayout frame = currentLayout();
    // Qt offers the frame every event of the surface first; what it declines goes to the
    // window's contents, unless a button of the frame is held.
    if (held_ == TitleButton::None && frame.contents().contains(local)) {
        setMouseButtons(buttons);
        return false;
    }
    // Over the frame the pointer is an arrow, whatever the control it came from showed; the
    // controls set their own again when the pointer comes back to them.
    if (window()->cursor().shape() != Qt::ArrowCursor)
        window()->setCursor(Qt::ArrowCursor);
    const TitleButton under = frame.buttonAt(local);
    if (isLeftClicked(buttons)) {
        if (under != TitleButton::None) {
            held_ = under;
            showPressed(under);
        } else if (frame.titleBar().contains(local.toPoint())) {
            titleBarPressed(inputDevice, global, buttons);
        }
    } else if (isLeftReleased(buttons)) {
        const TitleButton released = held_;
        held_ = TitleButton::None;
        showPressed(TitleButton::None);
        if (released != TitleButton::None && released == under)
            press(released);
    } else if (held_ != TitleButton::None) {
        showPressed(under);
    }
    setMouseButtons(buttons);
    return true;
}

bool WaylandTitleBar::handleTouch(QtWaylandClient::QWaylandInputDevice* inputDevice,
                                  const QPointF& local, const QPointF& global,
                                  QEventPoint::State state, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(inputDevice);
    Q_UNUSED(global);
    Q_UNUSED(modifiers);
    const FrameLayout frame = currentLayout();
    if (held_ == TitleButton::None && frame.contents().contains(local))
        return false;
    const TitleButton under = frame.buttonAt(local);
    if (state == QEventPoint::Pressed && under != TitleButton::None) {
        held_ = under;
        showPressed(under);
    } else if (state == QEventPoint::Released) {
        const TitleButton released = held_;
        held_ = TitleButton::None;
        showPressed(TitleButton::None);
        if (released != TitleButton::None && released == under)
            press(released);
    }
    return true;
}

void WaylandTitleBar::titleBarPressed(QtWaylandClient::QWaylandInputDevice* inputDevice,
                                      QPointF global, Qt::MouseButtons buttons) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = global - lastTitlePressAt_;
    const bool second = lastTitlePress_.isValid() &&
                        lastTitlePress_.elapsed() < hints->mouseDoubleClickInterval() &&
                        moved.manhattanLength() <= hints->mouseDoubleClickDistance();
    lastTitlePressAt_ = global;
    if (second) {
        lastTitlePress_.invalidate();
        // A double-click maximises or restores a window that may be maximised; for any
        // other window it does nothing, as on X11.
        if (currentLayout().button(TitleButton::Maximise).isValid())
            press(TitleButton::Maximise);
        return;
    }
    lastTitlePress_.start();
    startMove(inputDevice, buttons);
}

void WaylandTitleBar::press(TitleButton button) {
    // Once Qt has finished with the pointer's event: closing or hiding the window may take
    // its platform window, and this frame with it.
    QMetaObject::invokeMethod(
        window(),
        [button, shown = window()] {
            switch (button) {
            case TitleButton::Close:
                // As when the compositor asks the window to close: the program may refuse.
                shown->close();
                break;
            case TitleButton::Maximise:
                if (shown->windowStates().testFlag(Qt::WindowMaximized))
                    shown->showNormal();
                else
                    shown->showMaximized();
                break;
            case TitleButton::Minimise:
                shown->showMinimized();
                break;
            case TitleButton::None:
                break;
            }
        },
        Qt::QueuedConnection);
}

void WaylandTitleBar::showPressed(TitleButton button) {
    const bool underPointer = held_ != TitleButton::None && button == held_;
    if (underPointer == heldUnderPointer_)
        return;
    heldUnderPointer_ = underPointer;
    repaint();
}

void WaylandTitleBar::repaint() {
    update();
    // Qt paints the frame again when it next hands the window's contents to the compositor;
    // a pixel of the window exposed anew makes it do so now.
    if (window() && window()->isExposed())
        QWindowSystemInterface::handleExposeEvent(window(), QRegion(0, 0, 1, 1));
}

QtWaylandClient::QWaylandAbstractDecoration*
WaylandTitleBarPlugin::create(const QString& key, const QStringList& parameters) {
    Q_UNUSED(key);
    Q_UNUSED(parameters);
    // Qt's window takes the decoration and deletes it with itself.
    return std::make_unique<WaylandTitleBar>().release();
}

} // namespace quorvane::decoration
