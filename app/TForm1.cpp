#include "TForm1.h"

#include "DefaultSpellbook.h"
#include "EntryField.h"
#include "Error.h"
#include "FlagButton.h"
#include "Images.h"
#include "ListBoxView.h"
#include "ReferenceDocuments.h"
#include "StartupRules.h"
#include "TextPaneView.h"
#include "WindowFonts.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <new>
#include <utility>

namespace quorvane::app {

namespace {

TextPane paneWith(const QString& text) {
    TextPane pane;
    pane.setText(text);
    return pane;
}

// Fonts are given by character height in pixels at 96 dots per inch, as the window was
// designed; Qt scales the whole window on other screens.
QFont pixelFont(QStringView family, int pixels, bool bold = false) {
    QFont font(family.toString());
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

constexpr QStringView FormFontFamily = u"MS Sans Serif";
// Narrower than this, the reference would be harder to read than wrapped again.
constexpr int ReferenceMinimumStretch = 85;

QLabel* caption(QWidget* parent, const QString& text, QRect geometry, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setFont(pixelFont(FormFontFamily, 11, true));
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QToolButton* flagButton(QWidget* parent, const QImage& image, QRect geometry) {
    auto* b = new FlagButton(images::buttonImage(image), parent);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(geometry);
    return b;
}

} // namespace

TForm1::TForm1(QString applicationTitle, QWidget* parent)
    : QWidget(parent), RichEdit3(paneWith(spellbook::referenceText(spellbook::Language::English))),
      RichEdit4(paneWith(spellbook::referenceText(spellbook::Language::Italian))),
      ListBox3(spellbook::defaultNamesText(spellbook::Language::English)),
      ListBox4(spellbook::defaultNamesText(spellbook::Language::Italian)),
      RichEdit5(paneWith(spellbook::referenceText(spellbook::Language::Spanish))),
      ListBox5(spellbook::defaultNamesText(spellbook::Language::Spanish)),
      ListBox6Original(spellbook::defaultGesturesText()),
      applicationTitle_(std::move(applicationTitle)) {
    registerWindowFonts();
    createControls();
    createMenus();
    connectEvents();
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
    setUpWindow();
    createTipAndBevel();
    createFlagButtons();
    createCaptions();
    createMoveHistoryAndLists();
    createPanes();
    createButtons();
    setTabOrder(Edit1, ListBox1);
    setTabOrder(ListBox1, ListBox2);
    setTabOrder(ListBox2, RichEdit1);
    setTabOrder(RichEdit1, RichEdit2);
    setTabOrder(RichEdit2, Button1);
    setTabOrder(Button1, Button2);
}

void TForm1::setUpWindow() {
    setWindowTitle(QStringLiteral("Quorvane - by Varnhollow"));
    // A fixed-size window with a title bar and a close button only; it keeps its taskbar
    // entry, which a tool window would lose on some desktops.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    showInTaskbarAs(desktop_, *this, applicationTitle_);
    setFixedSize(521, 549);
    setFont(pixelFont(FormFontFamily, 11));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void TForm1::createTipAndBevel() {
    Label1 = caption(this, EnglishTip.toString(), {16, 347, 413, 13}, Qt::AlignLeft);
    Label1->adjustSize(); // sized to its caption

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(0, 362, 521, 2); // the etched line along the bottom of 0,355 521 x 9
}

void TForm1::createFlagButtons() {
    SpeedButton1 = flagButton(this, images::italyFlag(), {474, 432, 40, 25});
    SpeedButton2 = flagButton(this, images::unitedKingdomFlag(), {474, 392, 40, 28});
    SpeedButton3 = flagButton(this, images::spainFlag(), {474, 464, 40, 28});
    SpeedButton1->setAccessibleName(tr("Italian reference"));
    SpeedButton2->setAccessibleName(tr("English reference"));
    SpeedButton3->setAccessibleName(tr("Spanish reference"));
}

void TForm1::createCaptions() {
    Label2 = caption(this, QStringLiteral("Last moves:"), {8, 16, 69, 13}, Qt::AlignLeft);
    Label2->adjustSize();
    Label3 = caption(this, QStringLiteral("----=== Spell Reference ===----"), {8, 368, 465, 13},
                     Qt::AlignHCenter);
    Label4 =
        caption(this, QStringLiteral("----=== Combos ===----"), {8, 40, 257, 13}, Qt::AlignHCenter);
    Label5 = caption(this, QStringLiteral("----=== Spells List ===----"), {272, 0, 241, 13},
                     Qt::AlignHCenter);
}

void TForm1::createMoveHistoryAndLists() {
    Edit1 = new EntryField(this);
    Edit1->setFont(pixelFont(FormFontFamily, 16, true));
    Edit1->setGeometry(80, 8, 185, 28);
    Edit1->setAccessibleName(tr("Last moves"));

    ListBox1 = new ListBoxView(this);
    ListBox1->setList(&ListBox1Items);
    ListBox1->setGeometry(272, 16, 81, 313);
    ListBox1->setAccessibleName(tr("Spell gestures"));
    ListBox2 = new ListBoxView(this);
    ListBox2->setList(&ListBox2Items);
    ListBox2->setGeometry(352, 16, 161, 313);
    ListBox2->setAccessibleName(tr("Spell names"));
}

void TForm1::createPanes() {
    RichEdit1 = new TextPaneView(this);
    RichEdit1->setModel(&RichEdit1Text);
    RichEdit1->setFont(pixelFont(FormFontFamily, 13));
    RichEdit1->setGeometry(8, 56, 257, 289);
    RichEdit1->setAccessibleName(tr("Combos"));

    // Size and font first: the reference is laid out for the width it is given.
    RichEdit2Text.setText(spellbook::startupReferenceText());
    RichEdit2 = new TextPaneView(this);
    RichEdit2->setGeometry(8, 384, 465, 161);
    RichEdit2->setFont(pixelFont(u"Tahoma", 11));
    RichEdit2->setWrap(TextPaneView::Wrap::AtWidth);
    RichEdit2->setHideSelection(false);
    RichEdit2->setModel(&RichEdit2Text);
    // The start-up text is broken into lines for a narrower Tahoma than most desktops have.
    RichEdit2->narrowFontToFitLines(ReferenceMinimumStretch);
    RichEdit2->setAccessibleName(tr("Spell reference"));
}

void TForm1::createMenus() {
    createInformationMenu();
    createSpellbookMenu();
    handClosedMenuClicksToWindow(
        desktop_, *this, {PopupMenu1, Information1, Quorvane1, PopupMenu2, Loadfromtextfile2});
}

void TForm1::createButtons() {
    Button1 = new QPushButton(QStringLiteral("&Info"), this);
    Button1->setGeometry(476, 512, 37, 25);
    Button2 = new QPushButton(QStringLiteral("Change &Spellbook"), this);
    Button2->setGeometry(312, 330, 161, 17);
}

void TForm1::showErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationTitle_, errorBoxText(message),
                    QMessageBox::Ok, this);
    // A message quotes file names, which may hold anything, markup included.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void TForm1::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Error& e) {
        showErrorBox(e.message());
    } catch (const std::bad_alloc&) {
        // A recompute or a copy over lists too big for the memory left; what had already
        // changed stays, as after any error, and the program goes on.
        showErrorBox(OutOfMemoryMessage.toString());
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace quorvane::app
