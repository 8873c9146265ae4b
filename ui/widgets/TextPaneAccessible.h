#pragma once

// What assistive technology (screen readers, magnifiers, the AT-SPI bus on Linux) sees of a
// text pane, as a standard read-only text widget offers it.

#include <QString>

namespace quorvane {

class TextPane;
class TextPaneView;

// Makes Qt ask this module for the accessible interface of every TextPaneView. Call at
// start-up, before the first window is shown; calling it again changes nothing.
void installAccessibility();

// What assistive technology was last told about one view, so that a refresh reports only
// what changed: a text update for the changed stretch, then a selection or caret move.
class AccessibleTextReport {
public:
    // The first call after creation records the state and reports nothing: whoever starts
    // listening then reads the text afresh.
    void update(TextPaneView& view, bool textMayHaveChanged);

private:
    QString text_;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
    int cursor_ = 0;
    bool known_ = false;
};

} // namespace quorvane
