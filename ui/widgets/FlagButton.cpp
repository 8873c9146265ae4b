#include "FlagButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <cmath>
#include <utility>

namespace quorvane {

FlagButton::FlagButton(QImage image, QWidget* parent)
    : QToolButton(parent), image_(std::move(image)) {
    setAutoRaise(true); // flat until the pointer is over it
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

const QPixmap& FlagButton::pixmapFor(qreal devicePixelRatio) {
    if (pixmap_.isNull() || pixmap_.devicePixelRatio() != devicePixelRatio) {
        // Nearest neighbour: each image pixel is repeated, never mixed with its neighbours.
        const QSize deviceSize(qRound(image_.width() * devicePixelRatio),
                               qRound(image_.height() * devicePixelRatio));
        pixmap_ = QPixmap::fromImage(
            image_.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        pixmap_.setDevicePixelRatio(devicePixelRatio);
    }
    return pixmap_;
}

void FlagButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws the panel alone: the image would be shrunk to its content area.
    option.icon = QIcon();
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    if (image_.isNull())
        return;

    // The image moves with the label of a pressed button, as far as the style moves labels.
    QPointF centre = QRectF(rect()).center();
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        centre += QPointF(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));

    // Device pixels per image pixel, read from the painter rather than from the widget: the
    // widget may be painting into a pixmap of another ratio (QWidget::render, grab).
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio =
        toDevice.type() <= QTransform::TxScale ? toDevice.m11() : devicePixelRatioF();
    const QPixmap& pixmap = pixmapFor(ratio);
    // The top-left corner goes on a whole device pixel: one between two would make the paint
    // engine resample the image.
    const QPointF deviceCentre = toDevice.map(centre);
    const QPointF deviceTopLeft(std::floor(deviceCentre.x() - pixmap.width() / 2.0 + 0.5),
                                std::floor(deviceCentre.y() - pixmap.height() / 2.0 + 0.5));
    // Should the painter still scale a little, it picks pixels rather than mixing them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(toDevice.inverted().map(deviceTopLeft), pixmap);
}

} // namespace quorvane
