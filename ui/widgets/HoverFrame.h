#pragma once

// The cue that marks the control the pointer last crossed.

#include <QEvent>
#include <QFrame>

class QWidget;

namespace quorvane {

// The frame lies inside the control's bounds, so a control that shows it gives up this many
// pixels of its content area on every side.
inline constexpr int HoverFrameWidth = 2;

// Drawn last, over whatever the widget painted at its edges.
void paintHoverFrame(QWidget& widget);

// A scroll area that can show the hover frame. The frame's width, unlike viewport margins,
// keeps the scroll bars inside the frame too; the frame that the scroll area draws there is
// painted over once it is done.
template <class ScrollArea> class HoverFramed : public ScrollArea {
public:
    explicit HoverFramed(QWidget* parent) : ScrollArea(parent) {
        this->setFrameShape(QFrame::NoFrame);
        this->setFrameShadow(QFrame::Plain);
        this->setLineWidth(HoverFrameWidth);
    }

    void setHoverFrame(bool on) {
        if (on == hoverFrame_)
            return;
        hoverFrame_ = on;
        this->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
        // Setting the viewport margins again makes the scroll area lay out its children at once.
        this->setViewportMargins(this->viewportMargins());
        this->update();
    }
    bool hoverFrame() const { return hoverFrame_; }

protected:
    bool event(QEvent* event) override {
        const bool handled = ScrollArea::event(event);
        if (event->type() == QEvent::Paint && hoverFrame_)
            paintHoverFrame(*this);
        return handled;
    }

private:
    bool hoverFrame_ = false;
};

} // namespace quorvane
