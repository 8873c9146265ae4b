// The pane as assistive technology sees it, asked through Qt's accessibility interfaces on the
// offscreen platform: the text with one "\n" per line break, items by character, word,
// sentence, row and paragraph, the colour and weight of each character, the geometry of
// characters both ways, and the selection read and written through offsets.

#include "AccessibleText.h"
#include "TextPane.h"
#include "TextPaneAccessible.h"
#include "TextPaneView.h"
#include "support/InkColour.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using Wrap = TextPaneView::Wrap;

// The palette's text colour is neither black nor blue, so the tests can tell text drawn from the
// palette apart from text coloured by the model.
const QColor textGreen(0, 130, 0);
const QColor darkGrey(45, 45, 45); // the base of a dark desktop theme

// Offsets of the fixture's text:
//   0 "2: Magic Missile [SD]" 21 "\n"   - bold, "SD" (18, 19) blue
//  22 "1: Shield [P]"         35 "\n"   - "P" (33) blue
//  36 ""                      36 "\n"
//  37 "Go. Stop."             46 "\n"
constexpr int FixtureLength = 47;
// Each of the four pane lines, the last and the empty one included, ends in one "\n": 21+1 + 13+1
// + 0+1 + 9+1 = 47.
const QString FixtureText = u"2: Magic Missile [SD]\n1: Shield [P]\n\nGo. Stop.\n"_s;

// Gives every test the same window: a fixed view size, a font of fixed pixel size, and the four
// formatted lines. The view gets the model only after the pane is filled. The window is then shown
// and exposed before any geometry is read or any pixels are grabbed, and the whole run stops if it
// is not shown.
struct Window {
    explicit Window(Wrap wrap = Wrap::None, QColor base = Qt::white) {
        top.resize(400, 300);
        view = new TextPaneView(&top);
        view->setGeometry(10, 10, 257, 200);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(13);
        view->setFont(font);
        view->setWrap(wrap);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Text, textGreen);
        palette.setColor(QPalette::Base, base);
        view->setPalette(palette);
        pane.addLine(u"2: Magic Missile [SD]");
        pane.addLine(u"1: Shield [P]");
        pane.addLine(u"");
        pane.addLine(u"Go. Stop.");
        pane.setLineBold(0);
        pane.setLineColour(0, 18, 2, clBlue);
        pane.setLineColour(1, 11, 1, clBlue);
        view->setModel(&pane);
        top.show();
        if (!QTest::qWaitForWindowExposed(&top))
            qFatal("the window was not shown");
    }
    // Asked for again on every call rather than kept, so each test reads the interface as the view
    // stands at that moment.
    QAccessibleInterface* accessible() const { return QAccessible::queryAccessibleInterface(view); }
    QAccessibleTextInterface* text() const { return accessible()->textInterface(); }

    // Declared before top, so it is destroyed after top and its child view, which hold a pointer
    // to it.
    TextPane pane;
    QWidget top;
    TextPaneView* view = nullptr;
};

// "name:value;name:value;" as Qt's text widgets write text attributes.
std::map<QString, QString> parseAttributes(const QString& attributes) {
    std::map<QString, QString> map;
    for (const QString& pair : attributes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(u':');
        if (colon > 0)
            map[pair.left(colon)] = pair.mid(colon + 1);
    }
    return map;
}

// For example, textGreen gives "rgb(0,130,0)", the form Qt writes colours in within attributes.
QString rgb(const QColor& c) {
    return u"rgb(%1,%2,%3)"_s.arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class TextPaneAccessibleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test slot.
    void initTestCase() { installAccessibility(); }
    void readOnlyMultiLineText();
    void text_data();
    void text();
    void attributes_data();
    void attributes();
    void attributesOfAWrappedPaneShowNoFormats();
    void items_data();
    void items();
    void rowsOfAWrappedLine();
    void characterGeometry_data();
    void characterGeometry();
    void pointsOffTheText();
    void scrollsToASubstring();
    void selectionFromThePane_data();
    void selectionFromThePane();
    void selectionFromAssistiveTechnology_data();
    void selectionFromAssistiveTechnology();
    void noTextAtAll_data();
    void noTextAtAll();
    void textChanges_data();
    void textChanges();
};

void TextPaneAccessibleTest::readOnlyMultiLineText() {
    Window w;
    QAccessibleInterface* iface = w.accessible();
    QVERIFY(iface);
    QVERIFY(iface->textInterface());
    // The role is EditableText while the state says read-only and not editable, so a screen reader
    // treats the pane as text it can move through and select but not change.
    QCOMPARE(iface->role(), QAccessible::EditableText);
    const QAccessible::State state = iface->state();
    QVERIFY(state.readOnly);
    QVERIFY(state.multiLine);
    QVERIFY(!state.editable);
    QVERIFY(state.focusable);
}

// The rows show -1 as an end meaning the end of the text, both ends clamped into 0..47, and a null
// string when the ends are reversed or both lie past the end.
void TextPaneAccessibleTest::text_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole, -1 for the end") << 0 << -1 << FixtureText;
    QTest::newRow("a word of the first line") << 3 << 8 << u"Magic"_s;
    QTest::newRow("across a line break") << 19 << 24 << u"D]\n1:"_s;
    QTest::newRow("the empty line's break alone") << 36 << 37 << u"\n"_s;
    QTest::newRow("last line and final break") << 37 << FixtureLength << u"Go. Stop.\n"_s;
    // 41 is where "Stop." begins: 37 + "Go. ".length() = 41.
    QTest::newRow("end clamped") << 41 << 1000 << u"Stop.\n"_s;
    QTest::newRow("start clamped") << -5 << 2 << u"2:"_s;
    QTest::newRow("reversed") << 8 << 3 << QString();
    QTest::newRow("past the end") << 60 << 70 << QString();
}

void TextPaneAccessibleTest::text() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    Window w;
    QCOMPARE(w.text()->characterCount(), FixtureLength);
    QCOMPARE(w.text()->text(from, to), expected);
}

// Runs are half-open and never cross a line: the bold run 0..18 stops where blue begins, and the
// break at 21 forms its own plain run 21..22. The break at 35 joins the plain "]" before it in
// 34..36. The end offset 47 reports the last line's run, and offsets outside 0..47 report no
// attributes and a run of -1, -1.
void TextPaneAccessibleTest::attributes_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("runStart");
    QTest::addColumn<int>("runEnd");
    QTest::addColumn<QColor>("base");

    const QColor blue(0, 0, 255);
    const QColor asDrawn; // read from the pixels that the view draws the character with
    const QColor white(Qt::white);
    QTest::newRow("plain") << 24 << u"400"_s << textGreen << 22 << 33 << white;
    QTest::newRow("blue") << 33 << u"400"_s << blue << 33 << 34 << white;
    QTest::newRow("bold") << 3 << u"700"_s << textGreen << 0 << 18 << white;
    QTest::newRow("blue and bold") << 19 << u"700"_s << blue << 18 << 20 << white;
    QTest::newRow("break after bold") << 21 << u"400"_s << textGreen << 21 << 22 << white;
    QTest::newRow("break after plain") << 35 << u"400"_s << textGreen << 34 << 36 << white;
    QTest::newRow("line without formats") << 40 << u"400"_s << textGreen << 37 << 47 << white;
    QTest::newRow("end of the text") << FixtureLength << u"400"_s << textGreen << 37 << 47 << white;
    QTest::newRow("past the end") << FixtureLength + 1 << QString() << QColor() << -1 << -1
                                  << white;
    QTest::newRow("negative") << -1 << QString() << QColor() << -1 << -1 << white;
    // On the dark base the expected blue is not fixed; the test reads it from the drawn pixels.
    QTest::newRow("blue on a dark base") << 33 << u"400"_s << asDrawn << 33 << 34 << darkGrey;
    QTest::newRow("blue and bold on a dark base")
        << 19 << u"700"_s << asDrawn << 18 << 20 << darkGrey;
    // The palette's green is reported unchanged on the dark base; only model colours are adjusted.
    QTest::newRow("plain on a dark base") << 24 << u"400"_s << textGreen << 22 << 33 << darkGrey;
}

// Each character reports the weight and colour it is drawn in, and the run of characters
// around it that look the same, never reaching into another line. On a dark background the
// colour reported is the lighter one drawn there, not the model's.
void TextPaneAccessibleTest::attributes() {
    QFETCH(int, offset);
    QFETCH(QString, weight);
    QFETCH(QColor, colour);
    QFETCH(int, runStart);
    QFETCH(int, runEnd);
    QFETCH(QColor, base);
    Window w(Wrap::None, base);
    // Both start at -9, so a call that leaves them unwritten cannot match any expected run.
    int start = -9;
    int end = -9;
    const QString attributes = w.text()->attributes(offset, &start, &end);
    QCOMPARE(start, runStart);
    QCOMPARE(end, runEnd);
    if (weight.isEmpty()) {
        QVERIFY(attributes.isEmpty());
        return;
    }
    const auto map = parseAttributes(attributes);
    QCOMPARE(map.at(u"font-weight"_s), weight);
    // The expected colour is read from a grab of the viewport inside the character's own
    // rectangle, keeping only pixels of hue 240, the hue of the blue (0, 0, 255) the plain rows
    // expect.
    if (!colour.isValid()) {
        const QImage image = w.view->viewport()->grab().toImage();
        const QRect drawn = w.view->characterRect(panePosition(w.pane, offset));
        colour = inkColour(image, drawn, hasHue(240), base);
        QVERIFY(colour.isValid());
    }
    QCOMPARE(map.at(u"color"_s), rgb(colour));
    QCOMPARE(map.at(u"background-color"_s), rgb(base));
    // The family comes from QFontInfo, the font actually resolved, so it matches even if the
    // requested family is not installed.
    QCOMPARE(map.at(u"font-family"_s), u"\"%1\""_s.arg(QFontInfo(w.view->font()).family()));
}

// A wrapping pane draws no character formats, so it reports none.
void TextPaneAccessibleTest::attributesOfAWrappedPaneShowNoFormats() {
    Window w(Wrap::AtWidth);
    int start = -1;
    int end = -1;
    const auto map = parseAttributes(w.text()->attributes(19, &start, &end));
    QCOMPARE(map.at(u"font-weight"_s), u"400"_s);
    QCOMPARE(map.at(u"color"_s), rgb(textGreen));
    QCOMPARE(start, 0);
    QCOMPARE(end, 22);
}

// Picks which of the three item queries a row makes.
enum class Ask { At, Before, After };

// The rows show the rules: a word item is a run of letters, or the gap or break between words. A
// sentence takes its trailing space, and the last one also takes the line break. A line or
// paragraph includes its break. Asking at the end offset gives an empty character at 47..47, and a
// query with no item gives a null string and -1, -1.
void TextPaneAccessibleTest::items_data() {
    QTest::addColumn<QAccessible::TextBoundaryType>("type");
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedEnd");

    using A = QAccessible;
    QTest::newRow("char") << A::CharBoundary << Ask::At << 3 << u"M"_s << 3 << 4;
    QTest::newRow("char on a break") << A::CharBoundary << Ask::At << 21 << u"\n"_s << 21 << 22;
    QTest::newRow("char at the end") << A::CharBoundary << Ask::At << FixtureLength << QString()
                                     << FixtureLength << FixtureLength;
    QTest::newRow("char before the end")
        << A::CharBoundary << Ask::Before << FixtureLength << u"\n"_s << 46 << 47;
    QTest::newRow("char before the first")
        << A::CharBoundary << Ask::Before << 0 << QString() << -1 << -1;
    QTest::newRow("word") << A::WordBoundary << Ask::At << 5 << u"Magic"_s << 3 << 8;
    QTest::newRow("word on the gap") << A::WordBoundary << Ask::At << 8 << u" "_s << 8 << 9;
    QTest::newRow("word after") << A::WordBoundary << Ask::After << 5 << u" "_s << 8 << 9;
    QTest::newRow("word before") << A::WordBoundary << Ask::Before << 10 << u" "_s << 8 << 9;
    QTest::newRow("word on a break") << A::WordBoundary << Ask::At << 35 << u"\n"_s << 35 << 36;
    QTest::newRow("word after the line's last")
        << A::WordBoundary << Ask::After << 20 << u"\n"_s << 21 << 22;
    QTest::newRow("sentence") << A::SentenceBoundary << Ask::At << 38 << u"Go. "_s << 37 << 41;
    QTest::newRow("last sentence takes the break")
        << A::SentenceBoundary << Ask::At << 46 << u"Stop.\n"_s << 41 << 47;
    QTest::newRow("sentence after")
        << A::SentenceBoundary << Ask::After << 37 << u"Stop.\n"_s << 41 << 47;
    QTest::newRow("line") << A::LineBoundary << Ask::At << 5 << u"2: Magic Missile [SD]\n"_s << 0
                          << 22;
    QTest::newRow("line on its break")
        << A::LineBoundary << Ask::At << 21 << u"2: Magic Missile [SD]\n"_s << 0 << 22;
    QTest::newRow("empty line") << A::LineBoundary << Ask::At << 36 << u"\n"_s << 36 << 37;
    QTest::newRow("line after") << A::LineBoundary << Ask::After << 5 << u"1: Shield [P]\n"_s << 22
                                << 36;
    QTest::newRow("line before") << A::LineBoundary << Ask::Before << 37 << u"\n"_s << 36 << 37;
    QTest::newRow("line at the end")
        << A::LineBoundary << Ask::At << FixtureLength << u"Go. Stop.\n"_s << 37 << 47;
    QTest::newRow("no line after the last")
        << A::LineBoundary << Ask::After << 40 << QString() << -1 << -1;
    QTest::newRow("paragraph") << A::ParagraphBoundary << Ask::At << 30 << u"1: Shield [P]\n"_s
                               << 22 << 36;
    QTest::newRow("everything") << A::NoBoundary << Ask::At << 30 << FixtureText << 0
                                << FixtureLength;
    QTest::newRow("past the end") << A::WordBoundary << Ask::At << FixtureLength + 1 << QString()
                                  << -1 << -1;
    QTest::newRow("negative") << A::LineBoundary << Ask::After << -1 << QString() << -1 << -1;
}

void TextPaneAccessibleTest::items() {
    QFETCH(QAccessible::TextBoundaryType, type);
    QFETCH(Ask, ask);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedEnd);
    Window w;
    int start = -9;
    int end = -9;
    QAccessibleTextInterface* t = w.text();
    // All three calls take the same arguments; only the direction differs.
    const QString item = ask == Ask::At       ? t->textAtOffset(offset, type, &start, &end)
                         : ask == Ask::Before ? t->textBeforeOffset(offset, type, &start, &end)
                                              : t->textAfterOffset(offset, type, &start, &end);
    QCOMPARE(item, expected);
    QCOMPARE(start, expectedStart);
    QCOMPARE(end, expectedEnd);
}

// In a pane that wraps, a line is a row on screen: stepping from row to row reads the long
// line whole, each row's characters stand on one height, and the last row takes the break.
void TextPaneAccessibleTest::rowsOfAWrappedLine() {
    // Walks the rows of one long wrapped line: it reads the row at 0, then the row after each
    // row's start. It stops at an empty result or at the row that holds the break. Every character
    // of a row must share its top, and the next row's first character must sit lower. At least
    // three rows must be read, and together they must give the line and its break once, with
    // nothing skipped or repeated.
    Window w(Wrap::AtWidth);
    const QString longLine =
        u"The reference pane breaks this sentence into several rows because it is far "
        "longer than the pane is wide."_s;
    w.pane.clear();
    w.pane.addLine(longLine);
    w.pane.addLine(u"next");
    // The tests call refresh after each change to the pane before asking the interface anything.
    w.view->refresh();
    QAccessibleTextInterface* t = w.text();

    QString read;
    int rows = 0;
    int start = -1;
    int end = -1;
    for (QString row = t->textAtOffset(0, QAccessible::LineBoundary, &start, &end); !row.isEmpty();
         row = t->textAfterOffset(start, QAccessible::LineBoundary, &start, &end)) {
        ++rows;
        read += row;
        const int top = t->characterRect(start).top();
        for (int k = start; k < end; ++k)
            QCOMPARE(t->characterRect(k).top(), top);
        if (row.endsWith(u'\n'))
            break;
        QVERIFY(t->characterRect(end).top() > top);
    }
    QVERIFY2(rows >= 3, qPrintable(u"%1 rows"_s.arg(rows)));
    QCOMPARE(read, longLine + u'\n');
    // Paragraphs stay whole.
    QCOMPARE(t->textAtOffset(40, QAccessible::ParagraphBoundary, &start, &end), longLine + u'\n');
}

// Offset 62 is the long fifth line's sixteenth character (47 + 15), reached only with the view
// scrolled 60 pixels right.
void TextPaneAccessibleTest::characterGeometry_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("scrollRight");
    QTest::newRow("first character") << 0 << 0;
    QTest::newRow("blue bold character") << 18 << 0;
    QTest::newRow("second line") << 26 << 0;
    QTest::newRow("break of an empty line") << 36 << 0;
    QTest::newRow("scrolled to the right") << 62 << 60;
}

// A character's rectangle is on screen where the character is drawn, and the point in its
// middle leads back to it, also when the pane is scrolled.
void TextPaneAccessibleTest::characterGeometry() {
    QFETCH(int, offset);
    QFETCH(int, scrollRight);
    Window w;
    // Makes the content wider than the viewport so the horizontal bar has a range; the value is
    // compared next to show that 60 was not clamped.
    w.pane.addLine(u"A line long enough to need the horizontal scroll bar of the pane, and more"_s);
    w.view->refresh();
    w.view->horizontalScrollBar()->setValue(scrollRight);
    QCOMPARE(w.view->horizontalScrollBar()->value(), scrollRight);
    QAccessibleTextInterface* t = w.text();

    const QRect r = t->characterRect(offset);
    QVERIFY(r.isValid());
    // Character rectangles are in screen coordinates, so the viewport is mapped to the screen
    // before the containment test.
    const QRect viewport(w.view->viewport()->mapToGlobal(QPoint(0, 0)), w.view->viewport()->size());
    QVERIFY2(viewport.contains(r), qPrintable(u"character at %1,%2"_s.arg(r.x()).arg(r.y())));
    QCOMPARE(t->offsetAtPoint(r.center()), offset);
    // The left edge of the next character on the line belongs to that character.
    const QRect next = t->characterRect(offset + 1);
    // Only checked when the next character is on the same row; a character at the end of a row has
    // its successor on another row.
    if (next.top() == r.top())
        QCOMPARE(t->offsetAtPoint(QPoint(next.left() + 1, next.center().y())), offset + 1);
}

void TextPaneAccessibleTest::pointsOffTheText() {
    Window w;
    QAccessibleTextInterface* t = w.text();
    const QPoint origin = w.view->viewport()->mapToGlobal(QPoint(0, 0));
    QCOMPARE(t->offsetAtPoint(origin - QPoint(5, 5)), -1);
    QCOMPARE(t->offsetAtPoint(origin + QPoint(w.view->viewport()->width() + 5, 5)), -1);
    QVERIFY(!t->characterRect(FixtureLength).isValid());
    QVERIFY(!t->characterRect(-1).isValid());
    // Past the end of a line is its break.
    const QRect lastOfLine = t->characterRect(34);
    QCOMPARE(t->offsetAtPoint(QPoint(lastOfLine.right() + 40, lastOfLine.center().y())), 35);
}

// Assistive technology can bring a stretch of text into view, as a search would.
void TextPaneAccessibleTest::scrollsToASubstring() {
    // The 40 added lines push the last line below the viewport, and its length reaches past the
    // viewport's right edge, so showing "scrolling" needs both scroll bars to move.
    Window w;
    for (int i = 0; i < 40; ++i)
        w.pane.addLine(u"1: Stab [S]");
    w.pane.addLine(u"6: Far Down [DWSSSP] and far enough to the right to need scrolling there");
    w.view->refresh();
    QAccessibleTextInterface* t = w.text();
    const int from = t->text(0, -1).indexOf(u"scrolling");
    QVERIFY(from > 0);
    const QRect viewport(w.view->viewport()->mapToGlobal(QPoint(0, 0)), w.view->viewport()->size());
    QVERIFY(!viewport.contains(t->characterRect(from)));
    // The end is exclusive: from + 9 covers the nine letters of "scrolling", whose last is checked
    // at from + 8.
    t->scrollToSubstring(from, from + 9);
    QVERIFY(viewport.contains(t->characterRect(from)));
    QVERIFY(viewport.contains(t->characterRect(from + 8)));
    QVERIFY(w.view->verticalScrollBar()->value() > 0);
    QVERIFY(w.view->horizontalScrollBar()->value() > 0);
}

void TextPaneAccessibleTest::selectionFromThePane_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expectedStart");
    QTest::addColumn<int>("expectedEnd");
    // The pane's positions count CR LF as two characters.
    QTest::newRow("within the first line") << 3 << 5 << 1 << 3 << 8;
    QTest::newRow("on the second line") << 26 << 6 << 1 << 25 << 31;
    QTest::newRow("across a break") << 19 << 6 << 1 << 19 << 24;
    QTest::newRow("ending on the LF holds the break") << 20 << 2 << 1 << 20 << 22;
    QTest::newRow("starting on the LF") << 22 << 3 << 1 << 22 << 24;
    QTest::newRow("to the end") << 41 << 100 << 1 << 38 << FixtureLength;
    QTest::newRow("none") << 26 << 0 << 0 << 0 << 0;
}

void TextPaneAccessibleTest::selectionFromThePane() {
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(int, expectedStart);
    QFETCH(int, expectedEnd);
    Window w;
    w.pane.setSelection(position, length);
    w.view->refresh();
    QAccessibleTextInterface* t = w.text();
    QCOMPARE(t->selectionCount(), count);
    int start = -1;
    int end = -1;
    t->selection(0, &start, &end);
    QCOMPARE(start, expectedStart);
    QCOMPARE(end, expectedEnd);
    // The accessible selection's text matches the view's own selected text, so both write line
    // breaks the same way.
    QCOMPARE(t->text(start, end), w.view->selectedText());
    // The caret is where the selection ends, or where the empty one stands.
    QCOMPARE(t->cursorPosition(), count > 0 ? expectedEnd : 25);
}

// Picks which write a row makes through the interface.
enum class Write { Set, Add, Remove, Cursor };

// The rows show reversed ends put in order with the caret at the larger end, ends clamped to 47,
// the caret left at the start of a removed selection, and the caret alone clamped to 47.
void TextPaneAccessibleTest::selectionFromAssistiveTechnology_data() {
    QTest::addColumn<Write>("write");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");

    QTest::newRow("a word") << Write::Set << 3 << 8 << u"Magic"_s << 8;
    QTest::newRow("across a break") << Write::Add << 19 << 24 << u"D]\n1:"_s << 24;
    QTest::newRow("reversed ends") << Write::Set << 24 << 19 << u"D]\n1:"_s << 24;
    QTest::newRow("clamped to the text")
        << Write::Set << 41 << 500 << u"Stop.\n"_s << FixtureLength;
    QTest::newRow("removed") << Write::Remove << 3 << 8 << QString() << 3;
    QTest::newRow("caret on the second line") << Write::Cursor << 25 << 25 << QString() << 25;
    QTest::newRow("caret clamped") << Write::Cursor << 900 << 900 << QString() << FixtureLength;
}

// What assistive technology selects is selected in the pane, as if the user had dragged.
void TextPaneAccessibleTest::selectionFromAssistiveTechnology() {
    QFETCH(Write, write);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, selected);
    QFETCH(int, cursor);
    Window w;
    QAccessibleTextInterface* t = w.text();
    switch (write) {
    case Write::Set:
        t->setSelection(0, from, to);
        break;
    case Write::Add:
        t->addSelection(from, to);
        break;
    case Write::Remove:
        t->setSelection(0, from, to);
        t->removeSelection(0);
        break;
    case Write::Cursor:
        t->setCursorPosition(from);
        break;
    }
    QCOMPARE(w.view->selectedText(), selected);
    QCOMPARE(t->selectionCount(), selected.isEmpty() ? 0 : 1);
    QCOMPARE(t->cursorPosition(), cursor);
}

void TextPaneAccessibleTest::noTextAtAll_data() {
    QTest::addColumn<bool>("withModel");
    QTest::newRow("empty model") << true;
    QTest::newRow("no model") << false;
}

// An empty pane, or a view not yet given one, answers every question without a character.
void TextPaneAccessibleTest::noTextAtAll() {
    // The view is its own top-level window here and is not waited on, since nothing here reads
    // pixels.
    QFETCH(bool, withModel);
    TextPane pane;
    TextPaneView view;
    if (withModel)
        view.setModel(&pane);
    view.resize(200, 100);
    view.show();
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(&view)->textInterface();
    QVERIFY(t);
    QCOMPARE(t->characterCount(), 0);
    QCOMPARE(t->text(0, -1), QString());
    int start = -9;
    int end = -9;
    QCOMPARE(t->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(t->textAfterOffset(0, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(t->textBeforeOffset(0, QAccessible::CharBoundary, &start, &end), QString());
    // Attributes are still reported, with an empty run at 0..0, while writes to the selection and
    // caret change nothing.
    QVERIFY(!t->attributes(0, &start, &end).isEmpty());
    QCOMPARE(start, 0);
    QCOMPARE(end, 0);
    QVERIFY(!t->characterRect(0).isValid());
    QCOMPARE(t->offsetAtPoint(view.viewport()->mapToGlobal(QPoint(5, 5))), -1);
    t->setSelection(0, 0, 5);
    t->setCursorPosition(3);
    t->scrollToSubstring(0, 4);
    QCOMPARE(t->selectionCount(), 0);
    QCOMPARE(t->cursorPosition(), 0);
}

// The rows show the common start and end cut away, with the start taken first. "aa" to "aaa"
// inserts at 2, and "abba" to "aba" removes the "b" at 2. In the middle row, "a\n" and "]\nz\n"
// are shared, leaving "1: Stab [S" replaced by "2: Magic Missile [SD". With the emoji pairs, only
// the low surrogates differ, but the change starts at 1, so neither pair is split.
void TextPaneAccessibleTest::textChanges_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");

    QTest::newRow("equal") << u"1: Stab [S]\n"_s << u"1: Stab [S]\n"_s << false << 0 << QString()
                           << QString();
    QTest::newRow("filled") << QString() << u"1: Stab [S]\n"_s << true << 0 << QString()
                            << u"1: Stab [S]\n"_s;
    QTest::newRow("emptied") << u"1: Stab [S]\n"_s << QString() << true << 0 << u"1: Stab [S]\n"_s
                             << QString();
    QTest::newRow("a line replaced in the middle")
        << u"a\n1: Stab [S]\nz\n"_s << u"a\n2: Magic Missile [SD]\nz\n"_s << true << 2
        << u"1: Stab [S"_s << u"2: Magic Missile [SD"_s;
    QTest::newRow("repeated letter appended")
        << u"aa"_s << u"aaa"_s << true << 2 << QString() << u"a"_s;
    QTest::newRow("repeated letter removed")
        << u"abba"_s << u"aba"_s << true << 2 << u"b"_s << QString();
    QTest::newRow("surrogate pairs kept whole") << u"x\U0001F600y"_s << u"x\U0001F601y"_s << true
                                                << 1 << u"\U0001F600"_s << u"\U0001F601"_s;
}

// What changed between two texts, for the update that tells assistive technology.
void TextPaneAccessibleTest::textChanges() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, changed);
    QFETCH(int, position);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);
    const std::optional<TextChange> change = textChange(before, after);
    QCOMPARE(change.has_value(), changed);
    if (!change)
        return;
    QCOMPARE(change->position, position);
    QCOMPARE(change->removed, removed);
    QCOMPARE(change->inserted, inserted);
    // Putting the change into the old text must give back the new text exactly.
    QCOMPARE(before.left(position) + inserted + before.mid(position + removed.size()), after);
}

} // namespace quorvane

// Builds a main that creates an application object first, because these tests make widgets.
QTEST_MAIN(quorvane::TextPaneAccessibleTest)
#include "test_text_pane_accessible.moc"
