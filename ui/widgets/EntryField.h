#pragma once

// The move-history field: whatever enters it is stored in capitals, and every change is
// reported by a single textChanged(). A history may be a row of tens of megabytes, which a line
// edit would lay out whole on every change, so the line edit holds only its last moves.

#include <QLineEdit>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

namespace quorvane {

class EntryField : public QLineEdit {
    Q_OBJECT

public:
    explicit EntryField(QWidget* parent = nullptr);

    // How many of the last moves the line edit holds at least, when the history is longer
    // than twice as many.
    static constexpr qsizetype ShownLength = 8192;

    // The whole history. Writing it does nothing when it equals the current one, letter case
    // included. These hide the line edit's own, which see only the moves shown (as does
    // textChanged()'s argument); a selection that starts at the first move shown and is then
    // replaced, deleted, cut or copied takes the moves before it too.
    QString text() const { return history_; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

    void setHoverFrame(bool on);
    bool hoverFrame() const { return hoverFrame_; }

Q_SIGNALS:
    // The pointer moved over the content area, with or without buttons held.
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFrameMargins();
    void keepHistory();
    void showAround(qsizetype position);
    bool reachesBackOverHidden(QKeyEvent* event) const;

    QString history_;      // the whole history, in capitals
    qsizetype hidden_ = 0; // how many of its first moves the line edit does not hold

    bool hoverFrame_ = true; // the window starts with the focus, and so the frame, here
};

} // namespace quorvane
