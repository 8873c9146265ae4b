#pragma once

namespace quorvane::spellbook {

// The language of the reference pane and of the spell names. The values are the ones the
// flag buttons store in the window's one language byte.
enum class Language : unsigned char { English = 0, Italian = 1, Spanish = 2 };

} // namespace quorvane::spellbook
