#pragma once

// The spellbook: the built-in default of 44 rows (gesture strings and names in English,
// Italian and Spanish) as constant tables, and the operations that fill the visible gesture
// and name lists from them by whole-text copies.

#include "Language.h"

#include <QString>

#include <array>
#include <string_view>

namespace quorvane::spellbook {

inline constexpr int DefaultRowCount = 44;

struct DefaultRow {
    std::u16string_view gestures;
    std::u16string_view english;
    std::u16string_view italian;
    std::u16string_view spanish;
};

extern const std::array<DefaultRow, DefaultRowCount> DefaultSpellbook;

// The stores as list texts: every item followed by CR LF.
QString defaultGesturesText();
QString defaultNamesText(Language language);

} // namespace quorvane::spellbook
