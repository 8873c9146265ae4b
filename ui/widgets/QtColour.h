#pragma once

// The models' $BBGGRR colours in the form that Qt draws and reports.

#include "ui/model/TextPane.h"

#include <QColor>

namespace quorvane {

inline QColor toQColor(Colour c) {
    return QColor(int(c.bgr & 0xFF), int((c.bgr >> 8) & 0xFF), int((c.bgr >> 16) & 0xFF));
}

} // namespace quorvane
