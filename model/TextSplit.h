#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorvane {

// Splits a text into items by the rule of LineSplitter.h, as a list's write does: CR LF, a
// lone CR and a lone LF each end an item, LF CR is two breaks, a zero character ends the
// text, and a break at the very end adds no item. Items never contain CR, LF or a zero
// character afterwards.
QStringList splitItems(QStringView text);

// Joins items into one text, each followed by CR LF.
QString joinItems(const QStringList& items);

// What the move-history field stores for typed, pasted or assigned text: every character
// turned into its capital one by one, so the length never changes.
QString fieldUpperCase(QStringView text);

} // namespace quorvane
