#pragma once

namespace quorvane::spellbook {

// The language of the reference pane and of the spell names, which the window keeps in
// ReferenceLanguage. The flag buttons set it, the lookup reads it to choose its suffix.
enum class Language : unsigned char { English = 0, Italian = 1, Spanish = 2 };

} // namespace quorvane::spellbook
