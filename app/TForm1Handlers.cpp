// The handlers of the window's events. Each is thin: it calls the engine, the models, the
// lookup or another handler, and tells the views what changed.

#include "TForm1.h"

#include "EntryField.h"
#include "ListBoxView.h"
#include "SpellLookup.h"
#include "TextPaneView.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace quorvane::app {

// Both lists' double-clicks run ListBox1DblClick, and both lists' presses run ListBox2MouseDown.
// So whichever list the user acts on, the handler reads the two lists' selected rows and gets the
// same result.
void TForm1::connectEvents() {
    // Every event goes through guarded(), so that its handler's error reaches the error box.
    const auto on = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(Edit1, &EntryField::textChanged, &TForm1::Edit1Change);
    on(Edit1, &EntryField::mouseMoved, &TForm1::Edit1MouseMove);
    on(ListBox1, &ListBoxView::rowPicked, &TForm1::ListBox1Click);
    on(ListBox2, &ListBoxView::rowPicked, &TForm1::ListBox2Click);
    on(ListBox1, &ListBoxView::listDoubleClicked, &TForm1::ListBox1DblClick);
    // ListBox1DblClick takes the gestures from ListBox1's selected row and the name from
    // ListBox2's, so a double-click on either list shows the same entry.
    on(ListBox2, &ListBoxView::listDoubleClicked, &TForm1::ListBox1DblClick);
    on(ListBox1, &ListBoxView::mouseMoved, &TForm1::ListBox1MouseMove);
    on(ListBox2, &ListBoxView::mouseMoved, &TForm1::ListBox2MouseMove);
    on(RichEdit2, &TextPaneView::mouseMoved, &TForm1::RichEdit2MouseMove);
    // The press passes on only the buttons held once it has happened. With the left button already
    // held, a right press still counts as a right press.
    for (ListBoxView* list : {ListBox1, ListBox2})
        connect(list, &ListBoxView::mousePressed, this,
                [this](Qt::MouseButton, Qt::MouseButtons down, Qt::KeyboardModifiers) {
                    guarded([this, down] { ListBox2MouseDown(down); });
                });
    on(Button1, &QPushButton::clicked, &TForm1::Button1Click);
    on(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    on(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    on(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
    on(SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);

    // A chosen menu item runs once the button's handler that opened the menu has returned.
    const auto item = [this](QAction* action, void (TForm1::*handler)()) {
        // menu->exec in popupAtPointer runs its own event loop. A direct connection would run the
        // item's handler inside that loop, before the button's handler has given the focus back to
        // Edit1.
        connect(
            action, &QAction::triggered, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); },
            Qt::QueuedConnection);
    };
    item(EncyclopediaArticle1, &TForm1::EncyclopediaArticle1Click);
    item(OfficialRules1, &TForm1::OfficialRules1Click);
    item(RulesTranslatedinSpanish1, &TForm1::RulesTranslatedinSpanish1Click);
    item(SpelllistItalian1, &TForm1::SpelllistItalian1Click);
    item(PlayOnlineforfree1, &TForm1::PlayOnlineforfree1Click);
    item(AuthorHomepage1, &TForm1::AuthorHomepage1Click);
    item(Contacttheauthor1, &TForm1::Contacttheauthor1Click);
    item(About1, &TForm1::About1Click);
    item(Runeclasporiginal1, &TForm1::Runeclasporiginal1Click);
    item(Loadfromtextfile1, &TForm1::Loadfromtextfile1Click);
    item(LoadSpells1, &TForm1::LoadSpells1Click);
}

// The gesture list starts from the original spellbook and the name list from the English one,
// matching ReferenceLanguage's starting value.
void TForm1::FormCreate() {
    // The engine's index was built over the lists' old text, so it is released before either list
    // is written.
    engine_.release();
    ListBox1Items.setText(ListBox6Original.text());
    ListBox1->refresh();
    ListBox2Items.setText(ListBox3.text());
    ListBox2->refresh();
}

void TForm1::Edit1Change() {
    // The pane shows whatever the engine left, also the lines found before an error.
    const auto refresh = qScopeGuard([this] { RichEdit1->refresh(); });
    // An error thrown here leaves through guarded(), yet the scope guard still refreshes the pane
    // on the way out.
    engine_.recompute(Edit1->text(), ListBox1Items, ListBox2Items, RichEdit1Text);
}

// Puts the selected row's gestures into the move history, which recomputes the combos pane, then
// selects the spell named at ListBox2's selected row in the reference pane.
void TForm1::ListBox1DblClick() {
    // A row may be tens of megabytes: it goes into the history without a copy of its own.
    const QStringView gestures = ListBox1Items.itemView(ListBox1Items.selectedRow());
    // Edit1 is written only when the history differs from the row, so an unchanged history is not
    // written again.
    if (Edit1->text() != gestures)
        Edit1->setText(gestures); // runs Edit1Change, which reports its own error
    const QString name = ListBox2Items.item(ListBox2Items.selectedRow());
    // The reference pane is redrawn and scrolled only when the lookup reports that it selected an
    // entry.
    if (spellbook::selectSpellEntry(RichEdit2Text, name, ReferenceLanguage)) {
        RichEdit2->refresh();
        RichEdit2->scrollToSelection();
    }
}

// ListBox2's selection follows ListBox1's only where that row exists. Picking row 5 while ListBox2
// has 3 rows leaves ListBox2 as it was, and ListBox1DblClick then uses ListBox2's old row for the
// name.
void TForm1::ListBox1Click() {
    const qsizetype row = ListBox1Items.selectedRow();
    if (row >= 0 && row < ListBox2Items.count() && ListBox2Items.selectedRow() != row) {
        ListBox2Items.setSelectedRow(row);
        ListBox2->syncSelection();
    }
    ListBox1DblClick();
}

void TForm1::ListBox2Click() {
    const qsizetype row = ListBox2Items.selectedRow();
    if (row >= 0 && row < ListBox1Items.count() && ListBox1Items.selectedRow() != row) {
        ListBox1Items.setSelectedRow(row);
        ListBox1->syncSelection();
    }
    ListBox1DblClick();
}

// Only a press with the right button shows the selected row's entry, as a double-click would.
void TForm1::ListBox2MouseDown(Qt::MouseButtons buttonsDown) {
    if (buttonsDown & Qt::RightButton)
        ListBox1DblClick();
}

// Every MouseMove handler calls this with its own control. The control gets the focus and the only
// hover frame of the four controls, and the other three lose theirs.
void TForm1::moveHoverFrameTo(QWidget* control) {
    // The window activates itself only on desktops where activatesOwnWindow allows it.
    if (!isActiveWindow() && activatesOwnWindow(desktop_))
        activateWindow();
    if (!control->hasFocus())
        control->setFocus(Qt::MouseFocusReason);
    // Setting a frame to the state it has already costs nothing.
    ListBox1->setHoverFrame(control == ListBox1);
    ListBox2->setHoverFrame(control == ListBox2);
    RichEdit2->setHoverFrame(control == RichEdit2);
    Edit1->setHoverFrame(control == Edit1);
}

void TForm1::ListBox1MouseMove() {
    moveHoverFrameTo(ListBox1);
}
void TForm1::ListBox2MouseMove() {
    moveHoverFrameTo(ListBox2);
}
void TForm1::RichEdit2MouseMove() {
    moveHoverFrameTo(RichEdit2);
}
void TForm1::Edit1MouseMove() {
    moveHoverFrameTo(Edit1);
}

void TForm1::enterEvent(QEnterEvent* event) {
    // popupAtPointer hands this flag to menuPoint, together with the pointer's position.
    pointerVisited_ = true;
    QWidget::enterEvent(event);
}

void TForm1::popupAtPointer(QMenu* menu, const QWidget* button) {
    const PointerSeen pointer{QCursor::pos(), pointerVisited_};
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    const QRect buttonArea(button->mapToGlobal(QPoint(0, 0)), button->size());
    // exec returns once the menu has closed; the chosen item's queued handler runs after that.
    menu->exec(menuPoint(desktop_, pointer, window, buttonArea));
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::Button1Click() {
    popupAtPointer(PopupMenu1, Button1);
}
void TForm1::Button2Click() {
    popupAtPointer(PopupMenu2, Button2);
}

// Changes the reference pane's language and the name list; the gesture list stays as it is.
void TForm1::switchLanguage(spellbook::Language language, const TextPane& reference,
                            const ItemList& names) {
    ReferenceLanguage = language;
    const QString text = reference.text();
    // Pressing the flag of the language already shown keeps the pane's text, scroll position and
    // selection.
    if (text != RichEdit2Text.text()) {
        RichEdit2Text.setText(text);
        RichEdit2->refresh();
        RichEdit2->scrollToTop();
    }
    // The name list is about to be written, so the index built over it goes first.
    engine_.release();
    ListBox2Items.setText(names.text());
    ListBox2->refresh();
}

void TForm1::SpeedButton1Click() {
    switchLanguage(spellbook::Language::Italian, RichEdit4, ListBox4);
    Label1->setText(ItalianTip.toString());
    // adjustSize resizes the label to the new tip, since the Italian and English tips differ in
    // length.
    Label1->adjustSize();
}

void TForm1::SpeedButton2Click() {
    switchLanguage(spellbook::Language::English, RichEdit3, ListBox3);
    Label1->setText(EnglishTip.toString());
    Label1->adjustSize();
}

// Spanish has no tip of its own: the label keeps the one it shows.
void TForm1::SpeedButton3Click() {
    switchLanguage(spellbook::Language::Spanish, RichEdit5, ListBox5);
}

} // namespace quorvane::app
