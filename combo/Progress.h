#pragma once

#include <QtGlobal>

namespace quorvane::combo::detail {

// The largest progress count a combo line shows, and so the most moves ever compared.
constexpr qsizetype MaxProgress = 6;

} // namespace quorvane::combo::detail
