#pragma once

// The text of a pane as assistive technology reads it, worked out from the model alone.

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

class TextPane;

// A screen reader expects a line break to be one character, so the accessible text is the
// pane's lines each followed by one "\n", and an offset is a text position less one for every
// line before. A position on the LF of a CR LF, which only half a line break covers, maps to
// the offset after the break, so that a selection holding the CR holds the break.
qsizetype accessibleLength(const TextPane& pane);
// The offset of a line's first character, and the line that holds an offset (the offset after
// the last break is on the last line).
qsizetype accessibleLineOffset(const TextPane& pane, qsizetype line);
qsizetype accessibleLineAt(const TextPane& pane, qsizetype offset);
qsizetype accessibleOffset(const TextPane& pane, qsizetype position);
qsizetype panePosition(const TextPane& pane, qsizetype offset);
// The accessible text from offset `from` up to `to`, both clamped to the text.
QString accessibleText(const TextPane& pane, qsizetype from, qsizetype to);

// One edit that turns `before` into `after`: the characters between their common start and
// their common end. None when the two are equal.
struct TextChange {
    qsizetype position = 0;
    QString removed;
    QString inserted;
    friend bool operator==(const TextChange&, const TextChange&) = default;
};
std::optional<TextChange> textChange(QStringView before, QStringView after);

} // namespace quorvane
