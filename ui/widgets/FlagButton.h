#pragma once

// The flat image buttons that switch the spell reference's language.

#include <QImage>
#include <QPixmap>
#include <QToolButton>

class QPaintEvent;

namespace quorvane {

// A flat tool button that shows its image pixel for pixel, centred, at the image's own size in
// device-independent pixels. A plain tool button shrinks an icon that is larger than its
// content area and smooths it, which blurs a small pixel drawing; here the style draws only the
// button's panel. On a scaled screen every image pixel becomes a block of device pixels, with
// no blended colours between them.
class FlagButton : public QToolButton {
    Q_OBJECT

public:
    // Transparent pixels of the image show the button face.
    explicit FlagButton(QImage image, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The image blown up for a device pixel ratio, made again only when the ratio changes.
    const QPixmap& pixmapFor(qreal devicePixelRatio);

    QImage image_;
    QPixmap pixmap_;
};

} // namespace quorvane
