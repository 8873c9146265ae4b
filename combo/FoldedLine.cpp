/*
 * Points the line at a new name and gestures and forgets what was folded and hashed before.
 */
#include "FoldedLine.h"

namespace quorvane::combo::detail {

void FoldedLine::assign(QStringView name, QStringView gestures) {
    pieces_ = {QStringView(u"1: "), name, QStringView(u" ["), gestures, QStringView(u"]")};
    // The six added characters are "1: ", " [" and "]".
    size_ = std::size_t(name.size() + gestures.size() + 6);
    folded_.clear();
    prefix_.assign(1, 0);
    piece_ = 0;
    offset_ = 0;
}

} // namespace quorvane::combo::detail
