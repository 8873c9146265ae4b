#pragma once

// A list box over a ItemList that it does not own. It keeps no copy of the items and every
// row has the same height, so that a list of any length costs the same to show.

#include "HoverFrame.h"
#include "ItemList.h"

#include <QItemSelection>
#include <QListView>

class QEvent;
class QKeyEvent;
class QModelIndex;
class QMouseEvent;

namespace quorvane {

namespace detail {
class ListAdapter;
}

class ListBoxView : public HoverFramed<QListView> {
    Q_OBJECT

public:
    explicit ListBoxView(QWidget* parent = nullptr);
    ~ListBoxView() override;

    // The view reads the items and writes the selected row only when the user picks one. Not
    // setModel(): the item view's own takes the Qt model that the view makes for the list.
    void setList(ItemList* list);
    ItemList* itemList() const { return list_; }

    // The model's items changed: shows them from the top with the model's selected row.
    void refresh();
    // The program wrote the model's selected row: selects it and scrolls it into view, or
    // clears the selection for a row that does not exist. A row already selected is left
    // alone, without scrolling.
    void syncSelection();

    // The row height at 96 dots per inch.
    static constexpr int DesignRowHeight = 13;

Q_SIGNALS:
    // The user selected a row with a left click (also on the row already selected), by
    // dragging with the left button, or from the keyboard; the model holds it already. A row
    // that the program selects is shown without this signal.
    void rowPicked();
    // A left double click anywhere over the rows; its first press has already given
    // rowPicked() when it was on a row.
    void listDoubleClicked();
    // Any button pressed over the rows; buttonsDown includes the pressed button. Only the
    // left button selects.
    void mousePressed(Qt::MouseButton button, Qt::MouseButtons buttonsDown,
                      Qt::KeyboardModifiers modifiers);
    // The pointer moved over the rows, with or without buttons held.
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    qsizetype viewSelectedRow() const;
    void takeSelection(const QItemSelection& selected);
    void pickRow(qsizetype row);
    void press(QMouseEvent* event);

    ItemList* list_ = nullptr;
    detail::ListAdapter* adapter_ = nullptr; // a child of the view
    bool syncing_ = false;
    bool handlingInput_ = false; // a mouse or key event of the view's own is being handled
    bool pressDelivered_ = false;
};

} // namespace quorvane
