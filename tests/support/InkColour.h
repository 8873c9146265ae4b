#pragma once

// Reading the colour that text was drawn in from the pixels of a screenshot.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <functional>

namespace quorvane {

using PixelTest = std::function<bool(QColor)>;

// Degrees between two hues on the colour wheel.
inline int hueDistance(int a, int b) {
    return std::abs((a - b + 540) % 360 - 180);
}

// Pixels of a clear colour near one hue, whether the colour is pure or lightened and whether
// the ink is whole or blended into the background at a stroke's edge.
inline PixelTest hasHue(int hue) {
    return [hue](QColor c) {
        return c.hsvSaturation() > 100 && c.value() > 100 && hueDistance(c.hsvHue(), hue) <= 10;
    };
}

// The colour of the ink itself: of the pixels that pass the test, the one farthest from the
// background. The strokes' edges blend the ink with the background, in between the two, and
// at small sizes few pixels are covered whole. Invalid when no pixel passes.
inline QColor inkColour(const QImage& image, QRect area, const PixelTest& test, QColor background) {
    const auto distance = [&background](QColor c) {
        const int r = c.red() - background.red();
        const int g = c.green() - background.green();
        const int b = c.blue() - background.blue();
        return r * r + g * g + b * b;
    };
    QColor ink;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = image.pixelColor(x, y);
                test(c) && (!ink.isValid() || distance(c) > distance(ink)))
                ink = c;
    return ink;
}

} // namespace quorvane
