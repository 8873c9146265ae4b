// The pane widget judged by what it draws on the offscreen platform: character colours and
// bold where the model puts them, the colours kept on light backgrounds and made readable on
// dark ones, the selection with and without the focus, wrapping and the scroll bars, selecting
// with the mouse, copying, scrolling to the selection, and the hover frame.

#include "QtColour.h"
#include "TextPane.h"
#include "TextPaneView.h"
#include "support/InkColour.h"
#include "support/PaintCounter.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using Wrap = TextPaneView::Wrap;

// Pure blue sits at hue 240 and pure red at hue 0 on the HSV wheel, which hasHue is given here.
const PixelTest isBlue = hasHue(240);
const PixelTest isRed = hasHue(0);
// Matches the palette's text colour (0, 130, 0): green 130 is above 90, and red and blue are 0,
// below 60. Blended edge pixels can fall outside it.
const PixelTest isGreen = [](QColor c) { return c.green() > 90 && c.red() < 60 && c.blue() < 60; };
// The green text has an HSL lightness of (130 + 0) / 2 = 65, below 110, while white is 255. Ink
// can therefore be told from a white background.
const PixelTest isInk = [](QColor c) { return c.lightness() < 110; };

const QColor textGreen(0, 130, 0);
const QColor highlightMagenta(230, 0, 230);
// Exact equality, so only the solid highlight fill counts. Pixels blended with glyphs or edges do
// not.
const PixelTest isHighlight = [](QColor c) { return c == highlightMagenta; };

// Counts the pixels of area that pass the test, with both bottom and right edges included as QRect
// has them.
int countPixels(const QImage& image, QRect area, const PixelTest& test) {
    int n = 0;
    // Clipping to the image turns an area partly or wholly off the image into fewer or zero
    // pixels, never a read outside it.
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// Counts pixels passing the test everywhere except the hole. Both counts clip the same way, so the
// difference is never negative.
int countPixelsOutside(const QImage& image, QRect hole, const PixelTest& test) {
    return countPixels(image, image.rect(), test) - countPixels(image, hole, test);
}

// Rows of the image holding ink, merged into bands separated by blank rows.
int inkBands(const QImage& image) {
    // Example: rows ink, ink, blank, ink, blank give two bands. A band still open at the last row
    // is counted once.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        const bool ink = countPixels(image, QRect(0, y, image.width(), 1), isInk) > 0;
        bands += (ink && !inBand) ? 1 : 0;
        inBand = ink;
    }
    return bands;
}

// Scans columns from the right and returns the first that holds ink within the band's rows, so the
// value is the text's right end. It returns -1 when the band has no ink.
int rightmostInk(const QImage& image, QRect band) {
    for (int x = band.right(); x >= band.left(); --x)
        if (countPixels(image, QRect(x, band.top(), 1, band.height()), isInk) > 0)
            return x;
    return -1;
}

// A window holding the pane's view and a line edit that can take the focus from it.
struct Window {
    // The view fills the left part of the 400 by 300 window and the line edit sits to its right at
    // x 270. They never overlap, so moving the focus does not cover the view.
    explicit Window(Wrap wrap) {
        top.resize(400, 300);
        view = new TextPaneView(&top);
        other = new QLineEdit(&top);
        view->setGeometry(0, 0, 257, 289);
        other->setGeometry(270, 0, 100, 24);
        // A fixed font and pixel size keep the character rectangles, wrap points and row heights
        // the same from run to run.
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(13);
        view->setFont(font);
        view->setWrap(wrap);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, Qt::white);
        // Uncoloured characters are drawn in this green, which isGreen recognises and which
        // neither the blue nor the red test matches.
        palette.setColor(QPalette::Text, textGreen);
        // The highlight is a colour no text uses, so isHighlight finds only the selection fill.
        palette.setColor(QPalette::Highlight, highlightMagenta);
        palette.setColor(QPalette::HighlightedText, Qt::white);
        // Mid and Light are the two colours the hoverFrame test expects at the view's outer edge
        // when the frame is on.
        palette.setColor(QPalette::Mid, QColor(128, 128, 128));
        palette.setColor(QPalette::Light, QColor(255, 255, 160));
        view->setPalette(palette);
        // The model is set last, after font, wrap and palette, so it is first laid out with the
        // final settings.
        view->setModel(&pane);
    }
    // Replaces only the background. The other palette roles set by the constructor stay.
    void setBase(QColor base) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, base);
        view->setPalette(palette);
    }
    void show() {
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
    }
    // The model is cleared and rebuilt line by line. refresh then makes the view take up the new
    // text.
    void setLines(const QStringList& lines) {
        pane.clear();
        for (const QString& line : lines)
            pane.addLine(line);
        view->refresh();
    }
    // Only the viewport is grabbed, so image coordinates are those of characterRect and
    // positionAt.
    QImage shot() const { return view->viewport()->grab().toImage(); }
    // The viewport area covering positions [from, from + n).
    QRect area(qsizetype from, qsizetype n) const {
        // With n of 0 or 1 the result is still the rectangle of position from alone, since the
        // loop adds nothing.
        QRect r = view->characterRect(from);
        for (qsizetype p = from + 1; p < from + n; ++p)
            r |= view->characterRect(p);
        return r;
    }
    // One pixel inside the character's left edge, at mid height, so a press there lands on this
    // character rather than on the one before it.
    QPoint leftEdgeOf(qsizetype position) const {
        const QRect r = view->characterRect(position);
        return QPoint(r.left() + 1, r.center().y());
    }

    // Declared before top, so it is destroyed after it. The view, a child of top, is gone before
    // the model it shows.
    TextPane pane;
    QWidget top;
    // view and other are owned by top as its children. These are plain pointers that are never
    // deleted here.
    TextPaneView* view = nullptr;
    QLineEdit* other = nullptr;
};

enum class Hue { Blue, Red };
// Whether the model's colour is drawn as it is, or made lighter to be read on the background.
enum class Drawn { Pure, Lightened };
// Whether the background is set before the pane is first drawn or changed after it.
enum class Base { AtStart, Switched };
// The three ways mouseSelection makes a selection.
enum class Gesture { Drag, ShiftClick, DoubleClick };
// Where the vertical scroll bar stands before scrollToSelection is asked to move.
enum class Start { Top, Bottom };

} // namespace

// Each test with a _data slot runs once per row that slot adds, fetching the row's columns by
// name.
class TextPaneViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrastOfKnownPairs_data();
    void contrastOfKnownPairs();
    void colours_data();
    void colours();
    void boldIsWider_data();
    void boldIsWider();
    void selectionVisibility_data();
    void selectionVisibility();
    void wrapping_data();
    void wrapping();
    void rewrapsWhenNarrower();
    void wrappedGeometryIsExactOnceShown();
    void narrowsTheFontToKeepBrokenLines();
    void mouseSelection_data();
    void mouseSelection();
    void copy_data();
    void copy();
    void scrollToSelection_data();
    void scrollToSelection();
    void hoverFrame_data();
    void hoverFrame();
};

// The contrast that the colour tests below measure with: the ratios that the accessibility
// guidelines give for these pairs, and pure blue and red on the dark grey of a dark theme.
void TextPaneViewTest::contrastOfKnownPairs_data() {
    // Each row gives a colour pair and the ratio expected within 0.01.
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("ratio");

    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("equal colours") << QColor(45, 45, 45) << QColor(45, 45, 45) << 1.0;
    // Grey 118 and 119 lie just either side of 4.5 : 1, the lowest ratio the lightened cases in
    // colours accept.
    QTest::newRow("grey 118 on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
    QTest::newRow("grey 119 on white") << QColor(119, 119, 119) << QColor(Qt::white) << 4.48;
    QTest::newRow("blue on white") << QColor(Qt::blue) << QColor(Qt::white) << 8.59;
    QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
    QTest::newRow("blue on dark grey") << QColor(Qt::blue) << QColor(45, 45, 45) << 1.6;
    // The darker colour is the first argument here, as it is with black on white.
    QTest::newRow("dark grey under red") << QColor(45, 45, 45) << QColor(Qt::red) << 3.44;
}

void TextPaneViewTest::contrastOfKnownPairs() {
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(double, ratio);
    const double measured = contrastRatio(foreground, background);
    // On failure the message shows the measured value, so the gap to the row's ratio can be read
    // off.
    QVERIFY2(std::abs(measured - ratio) < 0.01, qPrintable(QString::number(measured)));
}

void TextPaneViewTest::colours_data() {
    // Number of plain lines above the coloured one, which moves it down the pane.
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<QString>("line");
    // Example: in "2: Magic Missile [SD]", column 18 with length 2 is "SD", the letters inside the
    // brackets.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("length");
    QTest::addColumn<Hue>("hue");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<Base>("baseSet");
    // Pure rows expect the model's exact colour; Lightened rows expect the same hue made lighter.
    QTest::addColumn<Drawn>("drawn");

    const QColor white(Qt::white);
    const QColor lightGrey(150, 150, 150); // light, though pure blue reaches only 2.9 : 1 on it
    const QColor darkGrey(45, 45, 45);     // the base of a dark desktop theme
    const QColor navy(20, 24, 48);
    const QColor black(Qt::black); // pure red reaches 5.3 : 1 on it
    QTest::newRow("two gestures blue") << 0 << u"2: Magic Missile [SD]"_s << 18 << 2 << Hue::Blue
                                       << false << white << Base::AtStart << Drawn::Pure;
    QTest::newRow("three gestures red, lower line")
        << 3 << u"3: Lightning Bolt [DFFDD]"_s << 19 << 3 << Hue::Red << false << white
        << Base::AtStart << Drawn::Pure;
    QTest::newRow("one gesture blue on a bold line")
        << 1 << u"1: Shield [P]"_s << 11 << 1 << Hue::Blue << true << white << Base::AtStart
        << Drawn::Pure;
    QTest::newRow("red in the middle of the line")
        << 2 << u"4: Fire Storm [SWWc]"_s << 15 << 4 << Hue::Red << false << white << Base::AtStart
        << Drawn::Pure;
    QTest::newRow("blue kept on a light grey")
        << 0 << u"2: Magic Missile [SD]"_s << 18 << 2 << Hue::Blue << false << lightGrey
        << Base::AtStart << Drawn::Pure;
    QTest::newRow("blue on dark grey") << 0 << u"2: Magic Missile [SD]"_s << 18 << 2 << Hue::Blue
                                       << false << darkGrey << Base::AtStart << Drawn::Lightened;
    QTest::newRow("red on a bold line on dark grey")
        << 3 << u"3: Lightning Bolt [DFFDD]"_s << 19 << 3 << Hue::Red << true << darkGrey
        << Base::AtStart << Drawn::Lightened;
    QTest::newRow("red on navy") << 2 << u"4: Fire Storm [SWWc]"_s << 15 << 4 << Hue::Red << false
                                 << navy << Base::AtStart << Drawn::Lightened;
    QTest::newRow("blue on black") << 1 << u"1: Shield [P]"_s << 11 << 1 << Hue::Blue << false
                                   << black << Base::AtStart << Drawn::Lightened;
    QTest::newRow("red kept on black") << 0 << u"3: Lightning Bolt [DFFDD]"_s << 19 << 3 << Hue::Red
                                       << false << black << Base::AtStart << Drawn::Pure;
    QTest::newRow("blue after a switch to dark grey")
        << 0 << u"2: Magic Missile [SD]"_s << 18 << 2 << Hue::Blue << false << darkGrey
        << Base::Switched << Drawn::Lightened;
    QTest::newRow("blue after a switch back to white")
        << 0 << u"2: Magic Missile [SD]"_s << 18 << 2 << Hue::Blue << false << white
        << Base::Switched << Drawn::Pure;
}

// The coloured characters, and only they, show the colour; the others take the palette's
// text colour. On a light background the colour is the model's own. On a dark one it keeps
// its hue and is made just light enough to stand out from the background as much as the
// accessibility guidelines ask of text, also when the background changes under a drawn pane.
void TextPaneViewTest::colours() {
    QFETCH(int, linesBefore);
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(int, length);
    QFETCH(Hue, hue);
    QFETCH(bool, bold);
    QFETCH(QColor, base);
    QFETCH(Base, baseSet);
    QFETCH(Drawn, drawn);

    Window w(Wrap::None);
    QStringList lines;
    // Filler lines, each in the palette's text colour, put the coloured line lower in the pane.
    for (int i = 0; i < linesBefore; ++i)
        lines << u"1: Stab [S]"_s;
    w.setLines(lines << line);
    // The colour is set after setLines, which already refreshed the view, so the second refresh
    // below is what makes it show.
    w.pane.setLineColour(linesBefore, column, length, hue == Hue::Blue ? clBlue : clRed);
    if (bold)
        w.pane.setLineBold(linesBefore);
    w.view->refresh();
    // For a switched case the pane is first drawn on the opposite kind of background, white
    // against dark grey. The colour then has to be worked out again when the palette changes.
    if (baseSet == Base::Switched) {
        // Drawn first on the other kind of background.
        w.setBase(base == Qt::white ? QColor(45, 45, 45) : QColor(Qt::white));
        w.show();
        // Grabbing paints the view, so the first background really has been drawn before the
        // switch.
        QVERIFY(!w.shot().isNull());
        w.setBase(base);
    } else {
        w.setBase(base);
        w.show();
    }

    const QImage image = w.shot();
    // The bottom right corner lies past the few short lines, so it shows plain background.
    const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
    QCOMPARE(background, base);
    const qsizetype start = w.pane.lineStart(linesBefore);
    // Widened by one pixel on each side to take in glyph edges that spill past the character
    // cells.
    const QRect coloured = w.area(start + column, length).adjusted(-1, 0, 1, 0);
    const PixelTest& wanted = hue == Hue::Blue ? isBlue : isRed;
    const PixelTest& unwanted = hue == Hue::Blue ? isRed : isBlue;
    QVERIFY(countPixels(image, coloured, wanted) > 0);
    // Nothing outside the coloured characters takes their hue, whether the text before or after
    // them or the background.
    QCOMPARE(countPixelsOutside(image, coloured, wanted), 0);
    // The other hue appears nowhere in the image.
    QCOMPARE(countPixels(image, image.rect(), unwanted), 0);
    // Example: for column 18 this covers positions 0 to 16, stopping two short of the colour. The
    // widened coloured area does not reach it.
    QVERIFY(countPixels(image, w.area(start, column - 1), isGreen) > 0);
    // Two pixels in from each side, the coloured characters show none of the palette's green.
    QCOMPARE(countPixels(image, coloured.adjusted(2, 0, -2, 0), isGreen), 0);

    const QColor pure = hue == Hue::Blue ? QColor(0, 0, 255) : QColor(255, 0, 0);
    // The colour the wanted pixels are drawn in, judged against the background.
    const QColor ink = inkColour(image, coloured, wanted, background);
    const double contrast = contrastRatio(ink, background);
    const QString seen = u"drawn as %1, contrast %2 : 1"_s.arg(ink.name()).arg(contrast, 0, 'f', 2);
    if (drawn == Drawn::Pure) {
        // On a light background, or where pure red already reaches 5.3 : 1 on black, the model's
        // colour is drawn exactly.
        QVERIFY2(ink == pure, qPrintable(seen));
    } else {
        // Lightened, by no more than the contrast needs.
        QVERIFY2(ink != pure && contrast >= 4.5 && contrast < 4.6, qPrintable(seen));
        // The lightened colour stays within 3 degrees of the pure colour's hue.
        QVERIFY2(hueDistance(ink.hsvHue(), pure.hsvHue()) <= 3, qPrintable(seen));
    }
}

void TextPaneViewTest::boldIsWider_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("spell name") << u"Magic Missile"_s;
    QTest::newRow("combo line") << u"1: Shield [P]"_s;
}

void TextPaneViewTest::boldIsWider() {
    QFETCH(QString, text);
    Window w(Wrap::None);
    // The same text twice; only the second line is made bold.
    w.setLines({text, text});
    w.pane.setLineBold(1);
    w.view->refresh();
    w.show();

    const QImage image = w.shot();
    const QRect regularRow = w.area(0, text.size());
    const QRect boldRow = w.area(w.pane.lineStart(1), text.size());
    // The bold row starts at or below the regular row's bottom, so the two bands measured below do
    // not share rows.
    QVERIFY(boldRow.top() >= regularRow.bottom());
    const int regularEnd =
        rightmostInk(image, QRect(0, regularRow.top(), image.width(), regularRow.height()));
    const int boldEnd =
        rightmostInk(image, QRect(0, boldRow.top(), image.width(), boldRow.height()));
    // Ink was found on the regular row at all, so the comparison below is not against -1.
    QVERIFY(regularEnd > 0);
    QVERIFY2(boldEnd > regularEnd,
             qPrintable(u"bold ends at %1, regular at %2"_s.arg(boldEnd).arg(regularEnd)));
}

void TextPaneViewTest::selectionVisibility_data() {
    QTest::addColumn<Wrap>("wrap");
    QTest::addColumn<bool>("hideSelection");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("visible");

    // Only hiding the selection while unfocused makes it disappear; the other three rows all show
    // it.
    QTest::newRow("hidden without focus") << Wrap::None << true << false << false;
    QTest::newRow("hiding, focused") << Wrap::None << true << true << true;
    QTest::newRow("kept without focus") << Wrap::AtWidth << false << false << true;
    QTest::newRow("kept, focused") << Wrap::AtWidth << false << true << true;
}

void TextPaneViewTest::selectionVisibility() {
    QFETCH(Wrap, wrap);
    QFETCH(bool, hideSelection);
    QFETCH(bool, focused);
    QFETCH(bool, visible);

    Window w(wrap);
    w.view->setHideSelection(hideSelection);
    w.setLines({u"Counter Spell (gesture WPP)"_s, u"Dispel Magic"_s});
    // "Counter Spell (gesture WPP)" is 27 characters, positions 0 to 26, and its break takes 27
    // and 28. Positions 3 to 32 therefore end on "Disp" of the second line, which starts at 29.
    w.pane.setSelection(3, 30); // into the second line
    w.view->refresh();
    w.show();
    // The window is made active first, so the focus calls below take effect in it.
    QApplication::setActiveWindow(&w.top);
    QVERIFY(QTest::qWaitForWindowActive(&w.top));
    if (focused)
        w.view->setFocus();
    else
        w.other->setFocus();
    // The focus change may arrive through events, so this waits for it.
    QTRY_COMPARE(w.view->hasFocus(), focused);

    const QImage image = w.shot();
    const QRect selected = w.area(3, 30);
    // The highlight is either drawn in the selected area or absent from it.
    QCOMPARE(countPixels(image, selected, isHighlight) > 0, visible);
    // In every case no highlight spills outside the selection.
    QCOMPARE(countPixelsOutside(image, selected, isHighlight), 0);
    if (visible) {
        // The break inside the selection is shown, the one after it is not.
        const QRect lineBreak = w.view->characterRect(27);
        QVERIFY(countPixels(image,
                            QRect(lineBreak.center().x(), lineBreak.top(), 1, lineBreak.height()),
                            isHighlight) > 0);
        // The second line starts at 29 and is 12 long, so 29 + 12 = 41 is its own break, past the
        // selection's end at 32.
        QCOMPARE(countPixels(image, w.view->characterRect(w.pane.lineStart(1) + 12), isHighlight),
                 0);
    }
}

void TextPaneViewTest::wrapping_data() {
    QTest::addColumn<Wrap>("wrap");
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<int>("words");
    QTest::addColumn<bool>("severalRows");
    QTest::addColumn<bool>("horizontalBar");

    // 40 words give "mmm nnn " 20 times, 160 characters, too wide for the view.
    QTest::newRow("wrapping a long line") << Wrap::AtWidth << 0 << 40 << true << false;
    QTest::newRow("not wrapping a long line") << Wrap::None << 0 << 40 << false << true;
    // Sixty lines above put the long line below the first screen, so it must be scrolled to.
    QTest::newRow("not wrapping a long line out of view")
        << Wrap::None << 60 << 40 << false << true;
    // Two words give an 8-character line, narrow enough to need no horizontal bar.
    QTest::newRow("not wrapping a short line") << Wrap::None << 0 << 2 << false << false;
}

void TextPaneViewTest::wrapping() {
    QFETCH(Wrap, wrap);
    QFETCH(int, linesBefore);
    QFETCH(int, words);
    QFETCH(bool, severalRows);
    QFETCH(bool, horizontalBar);

    Window w(wrap);
    // A trailing space ends the line, so its last word is at size - 4 to size - 2.
    const QString line = u"mmm nnn "_s.repeated(words / 2);
    QStringList lines(linesBefore, u"nnn"_s);
    w.setLines(lines << line);
    w.show();

    // Only an unwrapped line wider than the view brings up the horizontal bar.
    QCOMPARE(w.view->horizontalScrollBar()->isVisible(), horizontalBar);
    const qsizetype start = w.pane.lineStart(linesBefore);
    // Example: for the 160-character line this selects 156 to 158, the final "nnn".
    w.pane.setSelection(start + line.size() - 4, 3);
    w.view->scrollToSelection();
    const QImage image = w.shot();
    const QRect lineArea = w.area(start, line.size());
    // The strip is cut at the line's rows, so ink bands of other lines are not counted. Parts of
    // the area off the image are dropped by copy.
    const int bands = inkBands(image.copy(0, lineArea.top(), image.width(), lineArea.height()));
    // A wrapped line is expected to show at least three rows, and an unwrapped one exactly one.
    QVERIFY2(severalRows ? bands >= 3 : bands == 1, qPrintable(QString::number(bands)));
    if (severalRows)
        QVERIFY(lineArea.right() < w.view->viewport()->width());
    // Whatever the mode, the last word can be brought into view.
    QVERIFY(w.view->viewport()->rect().contains(w.area(start + line.size() - 4, 3)));
}

void TextPaneViewTest::rewrapsWhenNarrower() {
    Window w(Wrap::AtWidth);
    // A 160-character line that already wraps at full width, followed by a short line.
    w.setLines({u"mmm nnn "_s.repeated(20), u"mmm"_s});
    w.show();
    const int before = inkBands(w.shot());
    w.view->resize(w.view->width() / 2, w.view->height());
    // Lets the resize be handled before the image is taken again.
    QCoreApplication::processEvents();
    const int after = inkBands(w.shot());
    // Halving the width makes the long line take more rows.
    QVERIFY2(after > before, qPrintable(u"%1 rows, then %2"_s.arg(before).arg(after)));
}

// Lines are laid out as far as they are needed and the rest after the first paint. Lines of
// narrow and wide letters make the estimated heights wrong both ways; once shown, the bottom
// of the text sits at the bottom of the scrolled viewport and every position maps back to itself.
void TextPaneViewTest::wrappedGeometryIsExactOnceShown() {
    Window w(Wrap::AtWidth);
    QStringList lines;
    // Lines of narrow letters, lines of wide letters and one-letter lines take turns. Where i % 40
    // or i % 25 is 0 (for example i = 0 or i = 25) the line is empty.
    for (int i = 0; i < 300; ++i)
        lines << (i % 3 == 0   ? u"il "_s.repeated(i % 40)
                  : i % 3 == 1 ? u"WM "_s.repeated(i % 25)
                               : u"x"_s);
    w.setLines(lines);
    w.show();
    // Lets the layout that follows the first paint finish before geometry is checked.
    QCoreApplication::processEvents();

    QScrollBar* bar = w.view->verticalScrollBar();
    // Scrolled to the bottom, where errors in the estimated heights of lines above would show.
    bar->setValue(bar->maximum());
    const qsizetype last = w.pane.textLength() - 1;
    const QRect end = w.view->characterRect(last);
    const int bottom = w.view->viewport()->height();
    // The last position ends inside the viewport and no more than two of its heights above the
    // bottom.
    QVERIFY2(end.bottom() < bottom && end.bottom() >= bottom - 2 * end.height(),
             qPrintable(u"last row ends at %1 in %2"_s.arg(end.bottom()).arg(bottom)));
    for (qsizetype p = w.pane.lineStart(250); p < last; p += 37) {
        const QRect r = w.view->characterRect(p);
        // Only positions whose centre is visible are checked, and carriage returns are left out of
        // the round trip.
        if (w.view->viewport()->rect().contains(r.center()) && w.pane.text().at(p) != u'\r')
            QCOMPARE(w.view->positionAt(r.center()), p);
    }
}

// A text broken into lines for a wider font keeps its breaks: the longest lines take one row.
void TextPaneViewTest::narrowsTheFontToKeepBrokenLines() {
    Window w(Wrap::AtWidth);
    const QString longest = u"Raise an open palm towards the wizard opposite"_s;
    // The full sentence, a short line and the sentence's first 30 characters.
    w.setLines({longest, u"short"_s, longest.left(30)});
    // With the hover frame on, the viewport is smaller, so any narrowing is done for the smaller
    // width.
    w.view->setHoverFrame(true);
    w.show();
    const auto rows = [&w](qsizetype line) {
        const qsizetype start = w.pane.lineStart(line);
        // The line's last character, counted from the line's first position.
        const qsizetype end = start + w.pane.lineView(line).size() - 1;
        // Comparing the first and last character's tops tells one row from more than one; 2 stands
        // for any number above one.
        return w.view->characterRect(start).top() == w.view->characterRect(end).top() ? 1 : 2;
    };
    // At the plain font the full sentence does not fit the width, so it wraps.
    QCOMPARE(rows(0), 2);
    w.view->narrowFontToFitLines(50);
    QCOMPARE(rows(0), 1);
    // A stretch below 100 means the font was drawn narrower than its normal width.
    QVERIFY(w.view->font().stretch() < 100);
    w.view->setHoverFrame(false);
    // Removing the frame widens the viewport, and the narrowed line still keeps to one row.
    QCOMPARE(rows(0), 1);
}

void TextPaneViewTest::mouseSelection_data() {
    QTest::addColumn<Wrap>("wrap");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("to");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");

    // "alpha beta" 0-9, break 10-11, "gamma delta" 12-22, break 23-24, "epsilon" 25-31
    QTest::newRow("drag within a line") << Wrap::None << Gesture::Drag << qsizetype(0)
                                        << qsizetype(5) << qsizetype(0) << qsizetype(5);
    // From 17 back to 2 selects 2 to 16, so the start is the smaller end and the length is 17 - 2
    // = 15.
    QTest::newRow("drag backwards over a break") << Wrap::None << Gesture::Drag << qsizetype(17)
                                                 << qsizetype(2) << qsizetype(2) << qsizetype(15);
    // The release lands on the carriage return at 10, so the selection is "beta", 6 to 9.
    QTest::newRow("drag to a line's end") << Wrap::None << Gesture::Drag << qsizetype(6)
                                          << qsizetype(10) << qsizetype(6) << qsizetype(4);
    // From 26 back to 14 gives 12 characters across the break at 23 and 24.
    QTest::newRow("drag in a wrapping pane") << Wrap::AtWidth << Gesture::Drag << qsizetype(26)
                                             << qsizetype(14) << qsizetype(14) << qsizetype(12);
    QTest::newRow("shift click extends from the press")
        << Wrap::None << Gesture::ShiftClick << qsizetype(6) << qsizetype(27) << qsizetype(6)
        << qsizetype(21);
    QTest::newRow("double click selects a word")
        << Wrap::None << Gesture::DoubleClick << qsizetype(14) << qsizetype(14) << qsizetype(12)
        << qsizetype(5);
}

// The selection that the mouse makes is the model's.
void TextPaneViewTest::mouseSelection() {
    QFETCH(Wrap, wrap);
    QFETCH(Gesture, gesture);
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, to);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);

    Window w(wrap);
    w.setLines({u"alpha beta"_s, u"gamma delta"_s, u"epsilon"_s});
    w.show();
    QWidget* vp = w.view->viewport();
    switch (gesture) {
    case Gesture::Drag:
        QTest::mousePress(vp, Qt::LeftButton, {}, w.leftEdgeOf(from));
        // A move halfway between, for example (17 + 2) / 2 = 9, before the end point.
        QTest::mouseMove(vp, w.leftEdgeOf((from + to) / 2));
        QTest::mouseMove(vp, w.leftEdgeOf(to));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, w.leftEdgeOf(to));
        break;
    case Gesture::ShiftClick:
        QTest::mouseClick(vp, Qt::LeftButton, {}, w.leftEdgeOf(from));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, w.leftEdgeOf(to));
        break;
    case Gesture::DoubleClick:
        QTest::mouseDClick(vp, Qt::LeftButton, {}, w.leftEdgeOf(from));
        break;
    }
    // The model, not the view, holds the selection.
    QCOMPARE(w.pane.selectionStart(), start);
    QCOMPARE(w.pane.selectionLength(), length);
}

void TextPaneViewTest::copy_data() {
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("copied");

    // "abc" 0-2, break 3-4, "de" 5-6, break 7-8
    QTest::newRow("inside a line") << qsizetype(1) << qsizetype(2) << u"bc"_s;
    // Positions 1 to 5 are "bc", the break and "d", and the two-character break becomes one
    // newline.
    QTest::newRow("over a break") << qsizetype(1) << qsizetype(5) << u"bc\nd"_s;
    // The carriage return alone still gives a newline.
    QTest::newRow("up to the CR") << qsizetype(0) << qsizetype(4) << u"abc\n"_s;
    // The line feed alone gives nothing, leaving "de".
    QTest::newRow("from the LF") << qsizetype(4) << qsizetype(3) << u"de"_s;
    QTest::newRow("everything") << qsizetype(0) << qsizetype(9) << u"abc\nde\n"_s;
}

void TextPaneViewTest::copy() {
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(QString, copied);

    Window w(Wrap::None);
    w.setLines({u"abc"_s, u"de"_s});
    w.pane.setSelection(start, length);
    w.view->refresh();
    w.show();
    // A known value first, so a copy that writes nothing leaves it and fails the comparison.
    QGuiApplication::clipboard()->setText(u"before"_s);
    // The platform's standard copy keys, sent to the view.
    QTest::keySequence(w.view, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void TextPaneViewTest::scrollToSelection_data() {
    QTest::addColumn<Wrap>("wrap");
    QTest::addColumn<Start>("from");
    QTest::addColumn<qsizetype>("line");
    QTest::addColumn<qsizetype>("column");

    QTest::newRow("far line") << Wrap::None << Start::Top << qsizetype(900) << qsizetype(2);
    QTest::newRow("far line, wrapping")
        << Wrap::AtWidth << Start::Top << qsizetype(900) << qsizetype(2);
    QTest::newRow("far column") << Wrap::None << Start::Top << qsizetype(0) << qsizetype(150);
    QTest::newRow("far column of a line wider but shorter")
        << Wrap::None << Start::Top << qsizetype(1) << qsizetype(146);
    // Started at the bottom, the selection is back at the first lines.
    QTest::newRow("back to the first line")
        << Wrap::None << Start::Bottom << qsizetype(2) << qsizetype(0);
    QTest::newRow("back to the first line, wrapping")
        << Wrap::AtWidth << Start::Bottom << qsizetype(2) << qsizetype(0);
}

void TextPaneViewTest::scrollToSelection() {
    QFETCH(Wrap, wrap);
    QFETCH(Start, from);
    QFETCH(qsizetype, line);
    QFETCH(qsizetype, column);

    Window w(wrap);
    QStringList lines{u"Far "_s.repeated(40), u"W"_s.repeated(150)};
    for (int i = 2; i < 1000; ++i)
        lines << u"Line %1"_s.arg(i);
    w.setLines(lines);
    w.show();
    QScrollBar* v = w.view->verticalScrollBar();
    if (from == Start::Bottom)
        v->setValue(v->maximum());
    const QPoint before(w.view->horizontalScrollBar()->value(), v->value());
    const qsizetype position = w.pane.lineStart(line) + column;
    // The target starts out of view, so a pass means the view really scrolled.
    QVERIFY(!w.view->viewport()->rect().contains(w.view->characterRect(position)));

    w.pane.setSelection(position, 3);
    w.view->scrollToSelection();
    QVERIFY(w.view->viewport()->rect().contains(w.area(position, 3)));
    // At least one of the two scroll bars has moved.
    QVERIFY(QPoint(w.view->horizontalScrollBar()->value(), v->value()) != before);
    // It also shows on screen, not only in the mapping.
    w.view->setHideSelection(false);
    QVERIFY(countPixels(w.shot(), w.area(position, 3), isHighlight) > 0);
}

void TextPaneViewTest::hoverFrame_data() {
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("set");

    // Each row gives the frame's state before showing and the state set afterwards; the last two
    // change nothing.
    QTest::newRow("on") << false << true;
    QTest::newRow("off") << true << false;
    QTest::newRow("on again") << true << true;
    QTest::newRow("off again") << false << false;
}

void TextPaneViewTest::hoverFrame() {
    QFETCH(bool, initial);
    QFETCH(bool, set);

    Window w(Wrap::None);
    w.setLines({u"1: Shield [P]"_s});
    w.view->setHoverFrame(initial);
    w.show();
    // Lets the first show settle before the viewport's geometry is taken.
    QCoreApplication::processEvents();
    const QRect before = w.view->viewport()->geometry();

    // Paints of both the view and its viewport are counted, through event filters, only while the
    // frame is changed.
    PaintCounter counter;
    w.view->installEventFilter(&counter);
    w.view->viewport()->installEventFilter(&counter);
    w.view->setHoverFrame(set);
    QCoreApplication::processEvents();
    w.view->removeEventFilter(&counter);
    w.view->viewport()->removeEventFilter(&counter);

    // Turning the frame on shrinks the viewport by 2 on every side and turning it off grows it by
    // 2. Example: on, a viewport at (0, 0, 257, 289) becomes (2, 2, 253, 285).
    const int inset = set == initial ? 0 : set ? 2 : -2;
    QCOMPARE(w.view->viewport()->geometry(), before.adjusted(inset, inset, -inset, -inset));
    // A repaint happens only when the setting really changes.
    QCOMPARE(counter.paints > 0, set != initial);
    // The whole view is grabbed, not the viewport, so the frame around it is in the image.
    const QImage image = w.view->grab().toImage();
    const QPalette& palette = w.view->palette();
    const QColor shadow = palette.color(QPalette::Mid);
    const QColor light = palette.color(QPalette::Light);
    const int y = image.height() / 2;
    const int right = image.width() - 1;
    // Lowered outside, raised inside.
    QCOMPARE(image.pixelColor(0, y) == shadow && image.pixelColor(1, y) == light, set);
    QCOMPARE(image.pixelColor(right, y) == light && image.pixelColor(right - 1, y) == shadow, set);
}

} // namespace quorvane

QTEST_MAIN(quorvane::TextPaneViewTest)
#include "test_text_pane_view.moc"
