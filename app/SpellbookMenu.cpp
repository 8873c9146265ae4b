// The spellbook menu: the default spellbook back, or one list loaded from a text file.

#include "TForm1.h"

#include "ListBoxView.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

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

QFileDialog* TForm1::openDialog() {
    // Made anew for each visit, so that it starts from the file last chosen, by either command,
    // in its folder, or before the first choice from the working folder with no name: a
    // dialog kept between visits would keep the folder and the name that a cancelled visit
    // went to, and it has no public way to forget a typed name. Made only when a load command
    // needs it, since building one costs about as much as the rest of the window.
    delete std::exchange(OpenDialog1, new QFileDialog(this));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    if (lastChosenFile_.isEmpty())
        OpenDialog1->setDirectory(QStringLiteral("."));
    else
        OpenDialog1->selectFile(lastChosenFile_);
    return OpenDialog1;
}

void TForm1::Runeclasporiginal1Click() {
    FormCreate();
    Runeclasporiginal1->setChecked(true);
    Loadfromtextfile2->menuAction()->setChecked(false);
}

void TForm1::loadList(ItemList& list, ListBoxView* view) {
    QFileDialog* dialog = openDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().constFirst();
    lastChosenFile_ = path;  // chosen, even if it cannot be opened
    list.loadFromFile(path); // an error leaves the list and the marks as they were
    view->refresh();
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
