/*
 * Selects a spell's name in the reference pane by searching the whole text for the name followed
 * by its language's suffix.
 */
#include "SpellLookup.h"

namespace quorvane::spellbook {

QStringView lookupSuffix(Language language) {
    switch (language) {
    case Language::Italian:
        return u" [";
    case Language::Spanish:
        return u"\r\n";
    case Language::English:
        break;
    }
    return u" (gesture";
}

bool selectSpellEntry(TextPane& reference, QStringView name, Language language) {
    QString searchText = name.toString();
    searchText.append(lookupSuffix(language));
    const qsizetype at = reference.find(searchText, 0, reference.textLength());
    if (at < 0)
        return false;
    // Selecting name.size() characters leaves the suffix outside the selection.
    reference.setSelection(at, name.size());
    return true;
}

} // namespace quorvane::spellbook
