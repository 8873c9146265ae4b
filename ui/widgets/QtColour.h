#pragma once

// The models' $BBGGRR colours in the form that Qt draws and reports, and how readable a
// colour is on the background it is drawn on.

#include "TextPane.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace quorvane {

inline QColor toQColor(Colour c) {
    return QColor(int(c.bgr & 0xFF), int((c.bgr >> 8) & 0xFF), int((c.bgr >> 16) & 0xFF));
}

// The relative luminance of an sRGB colour as the accessibility guidelines for the web define
// it: 0 for black, 1 for white, each channel weighed in linear light.
inline double relativeLuminance(const QColor& c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// From 1 for equal luminances to 21 for black on white, whichever of the two is lighter.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast that the guidelines ask of normal text.
inline constexpr double ReadableContrast = 4.5;

// A background is dark when white text stands out on it more than black text does, from a
// luminance of about 0.18 (a grey of 118) down; on it white always reaches 4.5 : 1.
inline bool isDarkBackground(const QColor& background) {
    return contrastRatio(Qt::white, background) > contrastRatio(Qt::black, background);
}

// The colour that text of colour `c` is drawn in on `background`. Pure blue, and pure red on
// all but near-black, are unreadable on the dark backgrounds of dark desktop themes, so there
// the colour is mixed with white, by the least amount that reaches ReadableContrast. Mixing
// with white shrinks the differences between the channels in proportion, which keeps the hue:
// pure blue becomes (k, k, 255). On a light background the colour is kept as it is.
inline QColor readableOn(const QColor& c, const QColor& background) {
    if (!isDarkBackground(background) || contrastRatio(c, background) >= ReadableContrast)
        return c;
    // Each channel rounded up, so that the mix found never falls short of the contrast.
    const auto mixed = [&c](double t) {
        const auto towardWhite = [t](int v) { return v + int(std::ceil(t * (255 - v))); };
        return QColor(towardWhite(c.red()), towardWhite(c.green()), towardWhite(c.blue()));
    };
    // White reaches the contrast on a dark background; halving the mix 16 times narrows it to
    // less than one step of a channel.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 16; ++i) {
        const double t = (low + high) / 2;
        (contrastRatio(mixed(t), background) >= ReadableContrast ? high : low) = t;
    }
    return mixed(high);
}

} // namespace quorvane
