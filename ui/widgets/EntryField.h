#pragma once

// The move-history field. It edits its LineEditModel exactly as Qt's line edit edits its text,
// and draws as the style draws a line edit, but lays out and paints only the moves around the
// caret, so that a history of tens of megabytes is as quick to show and to type into as a
// short one. Whatever enters it is stored in capitals, and every change of the text is
// reported by a single textChanged().

#include "LineEditModel.h"

#include <QBasicTimer>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>

class QAccessibleInterface;
class QMenu;

namespace quorvane {

class EntryField : public QWidget {
    Q_OBJECT

public:
    explicit EntryField(QWidget* parent = nullptr);
    ~EntryField() override;

    const LineEditModel& model() const { return model_; }

    // The whole history. Writing the text it holds, letter case included, changes nothing.
    const QString& text() const { return model_.text(); }
    void setText(QStringView text);
    void clear() { setText(QString()); }

    // The line edit's own operations, with its names.
    qsizetype cursorPosition() const { return model_.cursor(); }
    void setCursorPosition(qsizetype position);
    bool hasSelectedText() const { return model_.hasSelectedText(); }
    QString selectedText() const { return model_.selectedText(); }
    qsizetype selectionStart() const { return model_.selectionStart(); }
    qsizetype selectionLength() const;
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    void deselect();
    void home(bool mark);
    void end(bool mark);
    void insert(const QString& text);
    void backspace();
    void del();
    void cut();
    void copy() const;
    void paste();
    void undo();
    void redo();
    bool isUndoAvailable() const { return model_.isUndoAvailable(); }
    bool isRedoAvailable() const { return model_.isRedoAvailable(); }

    // The context menu the field shows; the caller owns it.
    QMenu* createStandardContextMenu();

    void setHoverFrame(bool on);
    bool hoverFrame() const { return hoverFrame_; }

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The content rectangle in which the text is drawn, in the field's coordinates.
    QRect lineRect() const;
    // The rectangle of the character at a text position, in the field's coordinates; what lies
    // outside the laid out moves has an empty one.
    QRect characterRect(qsizetype position);
    // The text position nearest to a point of the field.
    qsizetype positionAt(QPoint point);

Q_SIGNALS:
    void textChanged(const QString& text);
    void cursorPositionChanged(qsizetype from, qsizetype to);
    void selectionChanged();
    // The pointer moved over the content area, with or without buttons held.
    void mouseMoved();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // After every operation on the model: the layout of the moves around the caret, the
    // scrolling, the reports and the repaint.
    void settle();
    void edit(const std::function<void(LineEditModel&)>& change);
    void layOut();
    void scrollToCursor();
    QPoint textOrigin() const;
    int cursorWidth() const;
    qsizetype surroundingFrom() const;
    qsizetype surroundingTo() const;
    void restartBlinking();
    void reportToAccessibility(const LineEditNotices& notices);
    bool processKey(QKeyEvent* event);
    void shortcutOverride(QKeyEvent* event) const;

    LineEditModel model_;

    // The moves laid out: [shownFrom_, shownFrom_ + layout_.text().size()), with the preedit
    // text of an input method at the caret.
    QTextLayout layout_;
    qsizetype shownFrom_ = 0;
    QString preedit_;
    int preeditCursor_ = 0;
    // How far the text is scrolled to the left, in pixels from the start of the laid out moves.
    qreal scroll_ = 0;
    qsizetype lastCursor_ = 0;

    QBasicTimer blink_;
    bool caretOn_ = true;
    QBasicTimer tripleClick_;
    QPoint tripleClickAt_;
    bool dropCaret_ = false; // a drag over the field shows the caret where it would drop

    bool hoverFrame_ = true; // the window starts with the focus, and so the frame, here
};

// The accessible interface of an EntryField, for QAccessible::installFactory: an editable text
// that reads and writes the whole history.
QAccessibleInterface* entryFieldAccessible(const QString& className, QObject* object);

} // namespace quorvane
