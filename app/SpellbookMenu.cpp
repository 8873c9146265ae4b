// The spellbook menu: the default spellbook back, or one list loaded from a text file.

#include "TForm1.h"

#include "ListBoxView.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QScopeGuard>

#include <utility>

namespace quorvane::app {

void TForm1::createSpellbookMenu() {
    PopupMenu2 = new QMenu(this);
    Runeclasporiginal1 = PopupMenu2->addAction(QStringLiteral("&Runeclasp [Default]"));
    Runeclasporiginal1->setCheckable(true);
    Runeclasporiginal1->setChecked(true);
    N4 = PopupMenu2->addSeparator();
    Loadfromtextfile2 = PopupMenu2->addMenu(QStringLiteral("&Custom"));
    Loadfromtextfile2->menuAction()->setCheckable(true);
    Loadfromtextfile2->menuAction()->setChecked(false);
    Loadfromtextfile1 =
        Loadfromtextfile2->addAction(QStringLiteral("Load &Gestures from textfile"));
    LoadSpells1 = Loadfromtextfile2->addAction(QStringLiteral("Load &Spells from textfile"));
}

std::optional<QString> TForm1::chooseFile() {
    // Made anew for each visit, so that it starts from the file last chosen, by either command,
    // in its folder, or before the first choice from the working folder with no name: a
    // dialog kept between visits would keep the folder and the name that a cancelled visit
    // went to, and it has no public way to forget a typed name. Made only when a load command
    // needs it, since building one costs about as much as the rest of the window.
    OpenDialog1 = new QFileDialog(this);
    // Gone as soon as the visit ends, however it ends. Enter in the name field accepts the
    // dialog while the field still has the keyboard focus, and the field's name-completion
    // popup hides only when its field loses the focus: left alone, it would stay on screen
    // over the window, holding the pointer and the keyboard until a click closes it, and
    // that click would reach nothing. The popup belongs to the dialog and goes with it.
    const auto forget = qScopeGuard([this] { delete std::exchange(OpenDialog1, nullptr); });
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    if (lastChosenFile_.isEmpty())
        OpenDialog1->setDirectory(QStringLiteral("."));
    else
        OpenDialog1->selectFile(lastChosenFile_);
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return OpenDialog1->selectedFiles().constFirst();
}

void TForm1::Runeclasporiginal1Click() {
    FormCreate();
    Runeclasporiginal1->setChecked(true);
    Loadfromtextfile2->menuAction()->setChecked(false);
}

void TForm1::loadList(ItemList& list, ListBoxView* view) {
    const std::optional<QString> chosen = chooseFile();
    if (!chosen)
        return;
    const QString& path = *chosen;
    lastChosenFile_ = path; // chosen, even if it cannot be opened
    // The index of the lists as they are would only take memory while the file is read; the
    // lists the load leaves are indexed while the user is idle.
    engine_.release();
    list.loadFromFile(path); // an error leaves the list and the marks as they were
    view->refresh();
    engine_.prepare(ListBox1Items, ListBox2Items);
    Runeclasporiginal1->setChecked(false);
    Loadfromtextfile2->menuAction()->setChecked(true);
}

void TForm1::Loadfromtextfile1Click() {
    loadList(ListBox1Items, ListBox1);
}
void TForm1::LoadSpells1Click() {
    loadList(ListBox2Items, ListBox2);
}

} // namespace quorvane::app
