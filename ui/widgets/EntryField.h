#pragma once

// The move-history field: whatever enters it, typed, pasted or set by the program, is stored
// in capitals, and every change is reported by a single textChanged() with the final text.

#include <QLineEdit>

class QFocusEvent;
class QMouseEvent;
class QPaintEvent;

namespace quorvane {

class EntryField : public QLineEdit {
    Q_OBJECT

public:
    explicit EntryField(QWidget* parent = nullptr);

    void setHoverFrame(bool on);
    bool hoverFrame() const { return hoverFrame_; }

Q_SIGNALS:
    // The pointer moved over the content area, with or without buttons held.
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void applyFrameMargins();

    bool hoverFrame_ = true; // the window starts with the focus, and so the frame, here
};

} // namespace quorvane
