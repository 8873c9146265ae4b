// The information menu: web pages about the game and the program, and the About message.

#include "AboutBox.h"
#include "TForm1.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace quorvane::app {

namespace {

// The desktop's "open" action; whether a browser started is not the program's concern.
void openAddress(const char* address) {
    // The address is read as Latin-1 text, so each address passed here must be plain text of that
    // kind.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(address)));
}

// The version is the project's, given by the build.
constexpr QStringView AboutText =
    u"Quorvane " QUORVANE_VERSION "\n"
    u"A combo assistant for Runeclasp (a.k.a. Palmoria).\n\n"
    u"Type the gestures made so far and see which spells they can still become.\n\n"
    u"Written by Varnhollow - varnhollow@quorvane.example";

} // namespace

// Builds the information popup with two submenus, one about the game with its reference pages and
// one about the program ending with About. The actions are only created and kept in the form's
// members here; nothing in this method connects them to the Click handlers below.
void TForm1::createInformationMenu() {
    // Parented to the form, so the form deletes it; the submenus and actions that addMenu and
    // addAction create belong to this menu in turn.
    PopupMenu1 = new QMenu(this);
    Information1 = PopupMenu1->addMenu(QStringLiteral("About &Runeclasp (a.k.a. Palmoria)"));
    EncyclopediaArticle1 = Information1->addAction(
        QStringLiteral("Palmoria by Ilsabet Corrowin, 1977 - Loreweave &Wiki article"));
    N2 = Information1->addSeparator();
    OfficialRules1 =
        Information1->addAction(QStringLiteral("Official rules in &English by Ilsabet Corrowin"));
    RulesTranslatedinSpanish1 = Information1->addAction(
        QStringLiteral("Official rules in &Spanish, translated by Maelis Corvarán"));
    SpelllistItalian1 = Information1->addAction(
        QStringLiteral("Spell list in &Italian by Liselda Marvotti at Tavolieri di Varnhollow"));
    N1 = Information1->addSeparator();
    PlayOnlineforfree1 =
        Information1->addAction(QStringLiteral("&Play online for free at Duelhall"));
    Quorvane1 = PopupMenu1->addMenu(QStringLiteral("About &This program"));
    AuthorHomepage1 = Quorvane1->addAction(QStringLiteral("Program &Homepage"));
    Contacttheauthor1 = Quorvane1->addAction(QStringLiteral("&Contact the author"));
    N3 = Quorvane1->addSeparator();
    About1 = Quorvane1->addAction(QStringLiteral("&About"));
}

// Each handler opens one fixed page and returns at once, with nothing reported if it fails to
// open.
void TForm1::EncyclopediaArticle1Click() {
    openAddress("https://loreweave.example/wiki/Palmoria");
}
void TForm1::OfficialRules1Click() {
    openAddress("https://rulescrypt.example/palmoria/rules-en.html");
}
void TForm1::RulesTranslatedinSpanish1Click() {
    openAddress("https://corvaran.example/palmoria/reglas.html");
}
void TForm1::SpelllistItalian1Click() {
    openAddress("https://tavolieri.example/varnhollow/palmoria-incantesimi");
}
void TForm1::PlayOnlineforfree1Click() {
    openAddress("https://duelhall.example/");
}
void TForm1::AuthorHomepage1Click() {
    openAddress("https://quorvane.example/");
}
void TForm1::Contacttheauthor1Click() {
    openAddress("https://varnhollow.example/");
}

// Modal: exec returns only once OK, Enter or Escape closes the box, which lives on the stack and
// goes when the method returns.
void TForm1::About1Click() {
    AboutBox box(applicationTitle_, AboutText.toString(), this);
    box.exec();
}

} // namespace quorvane::app
