// The spellbook list box and the move-history field, driven with mouse and keyboard events on
// the offscreen platform: which user actions report a selection and in what order, that the
// program's own writes stay silent, the capital letters of the field with one change per
// edit, and the hover frame.

#include "EntryField.h"
#include "ItemList.h"
#include "ListBoxView.h"
#include "TextSplit.h"
#include "support/PaintCounter.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Six rows, one per line. The first row starts with a lower-case c, which the "letter ignores
// case" key row depends on. The trailing newline adds no seventh row, as refreshLongList's count
// of 6 shows.
const QString Gestures = u"cDPW\nPSDF\nSD\nWPFD\nSSFP\nPWPFSSSD\n"_s;

// Builds n lines "row 0" to "row n-1", each ending in a newline; for n = 3 that is "row 0\nrow
// 1\nrow 2\n". With n = 100000, the last row's text is "row 99999".
QString numberedLines(int n) {
    QString text;
    for (int i = 0; i < n; ++i)
        text += u"row %1\n"_s.arg(i);
    return text;
}

// A list box in a window of its own whose signals are written into one log, each click with
// the model's selected row at the moment it is reported.
struct ListWindow {
    // The window is 120×100 unless a size is given. The rowPicked handler reads
    // model.selectedRow() at the moment the signal arrives, so "clicked 2" in the log also proves
    // that the model already held row 2 when the pick was reported.
    explicit ListWindow(const QString& items, QSize size = {120, 100}) : model(items) {
        view.setList(&model);
        view.resize(size);
        // Each handler captures this and writes into this window's own log and press fields.
        QObject::connect(&view, &ListBoxView::rowPicked,
                         [this] { log << u"clicked %1"_s.arg(model.selectedRow()); });
        QObject::connect(&view, &ListBoxView::listDoubleClicked, [this] { log << u"double"_s; });
        QObject::connect(
            &view, &ListBoxView::mousePressed,
            [this](Qt::MouseButton button, Qt::MouseButtons down, Qt::KeyboardModifiers modifiers) {
                // Only the latest press is kept; every press also appends "pressed" to the log
                // after the fields are stored.
                pressButton = button;
                pressButtonsDown = down;
                pressModifiers = modifiers;
                log << u"pressed"_s;
            });
        QObject::connect(&view, &ListBoxView::mouseMoved, [this] { log << u"moved"_s; });
    }

    // Waiting for exposure means visualRect and the mouse positions used later come from a
    // laid-out view.
    void show() {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // This is the program's own way of choosing a row: write the model, then ask the view to
    // follow it. syncSelection checks that this path reports nothing.
    void select(qsizetype row) {
        model.setSelectedRow(row);
        view.syncSelection();
    }

    // Returns viewport coordinates, which is where the mouse events below are sent.
    QPoint rowCentre(int row) const {
        return view.visualRect(view.model()->index(row, 0)).center();
    }

    // Returns -1 when the view shows no selected row, matching the model's -1 for none, so the two
    // can be compared directly.
    qsizetype shownRow() const {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }

    // True only when the row's whole rectangle lies inside the viewport; a row that is only partly
    // in view counts as hidden.
    bool rowVisible(int row) const {
        return view.viewport()->rect().contains(view.visualRect(view.model()->index(row, 0)));
    }

    // The model is declared before the view, so the view, which was handed the model's address, is
    // destroyed first.
    ItemList model;
    ListBoxView view;
    QStringList log;
    Qt::MouseButton pressButton = Qt::NoButton;
    // Both stay empty flag sets until the first press arrives.
    Qt::MouseButtons pressButtonsDown;
    Qt::KeyboardModifiers pressModifiers;
};

// The four ways text reaches the field in entryCapitals: typed keys, the paste shortcut, insert()
// and setText().
enum class Entry { Type, Paste, Insert, SetText };

} // namespace

// Each slot ending in _data supplies the rows for the test slot of the same name without it.
class ListAndEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leftPress_data();
    void leftPress();
    void otherButtonsKeepSelection_data();
    void otherButtonsKeepSelection();
    void doubleClick_data();
    void doubleClick();
    void dragSelects();
    void keyboard_data();
    void keyboard();
    void assistiveSelection_data();
    void assistiveSelection();
    void syncSelection_data();
    void syncSelection();
    void refreshLongList();
    void mouseMoves_data();
    void mouseMoves();
    void listHoverFrame_data();
    void listHoverFrame();

    void entryCapitals_data();
    void entryCapitals();
    void entryHasNoLengthLimit();
    void entryLongHistory_data();
    void entryLongHistory();
    void entryAssistiveTechnology();
    void entryFocusSelectsNothing_data();
    void entryFocusSelectsNothing();
    void entryHoverFrame_data();
    void entryHoverFrame();
};

// ---- list box ------------------------------------------------------------------------------

void ListAndEntryTest::leftPress_data() {
    // initial is the row selected before the click (-1 for none); expected is the row that the
    // model and the view must both hold afterwards.
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("row"); // -1: below the last row
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("log");

    const Qt::KeyboardModifiers none;
    // In every row where a click lands on a row, "clicked" comes before "pressed". Clicking the
    // row that is already selected is still reported, and with Ctrl held the row stays selected.
    QTest::newRow("first pick") << -1 << 2 << none << 2
                                << QStringList{u"clicked 2"_s, u"pressed"_s};
    QTest::newRow("another row") << 1 << 4 << none << 4
                                 << QStringList{u"clicked 4"_s, u"pressed"_s};
    QTest::newRow("same row again")
        << 3 << 3 << none << 3 << QStringList{u"clicked 3"_s, u"pressed"_s};
    QTest::newRow("ctrl on selected row keeps it")
        << 3 << 3 << Qt::KeyboardModifiers(Qt::ControlModifier) << 3
        << QStringList{u"clicked 3"_s, u"pressed"_s};
    // A press below the last row reports only the press and leaves row 1 selected.
    QTest::newRow("below the rows") << 1 << -1 << none << 1 << QStringList{u"pressed"_s};
}

void ListAndEntryTest::leftPress() {
    QFETCH(int, initial);
    QFETCH(int, row);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expected);
    QFETCH(QStringList, log);

    ListWindow w(Gestures);
    w.show();
    w.select(initial);
    // For row -1, the press goes to x = 20, three pixels above the viewport's bottom. The next
    // line confirms that no row is there, so this case really hits empty space.
    const QPoint at = row >= 0 ? w.rowCentre(row) : QPoint(20, w.view.viewport()->height() - 3);
    QVERIFY(row >= 0 || !w.view.indexAt(at).isValid());
    // Press and release are sent separately so that the modifiers go with both.
    QTest::mousePress(w.view.viewport(), Qt::LeftButton, modifiers, at);
    QTest::mouseRelease(w.view.viewport(), Qt::LeftButton, modifiers, at);

    QCOMPARE(w.log, log);
    QCOMPARE(w.model.selectedRow(), expected);
    QCOMPARE(w.shownRow(), expected);
    // Whatever the row or modifiers, mousePressed must name the left button.
    QCOMPARE(w.pressButton, Qt::LeftButton);
}

void ListAndEntryTest::otherButtonsKeepSelection_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // Right, Shift+right and middle: none of these presses may change the selection.
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers();
    QTest::newRow("shift right") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers();
}

void ListAndEntryTest::otherButtonsKeepSelection() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    ListWindow w(Gestures);
    w.show();
    w.select(1);
    // The log is checked between press and release: a non-left press on row 4 reports only the
    // press.
    QTest::mousePress(w.view.viewport(), button, modifiers, w.rowCentre(4));
    QCOMPARE(w.log, QStringList{u"pressed"_s});
    QCOMPARE(w.pressButton, button);
    // The set of buttons held down includes the button just pressed.
    QVERIFY(w.pressButtonsDown.testFlag(button));
    QCOMPARE(w.pressModifiers, modifiers);
    QTest::mouseRelease(w.view.viewport(), button, modifiers, w.rowCentre(4));
    // Checked after the release as well, so the release cannot select row 4 either.
    QCOMPARE(w.model.selectedRow(), 1);
    QCOMPARE(w.shownRow(), 1);
}

void ListAndEntryTest::doubleClick_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("log");

    // Each left press picks row 2 and is reported, then the double click adds a single "double".
    // So the double-click event itself neither selects again nor counts as a press.
    QTest::newRow("left") << Qt::LeftButton << 2
                          << QStringList{u"clicked 2"_s, u"pressed"_s, u"clicked 2"_s, u"pressed"_s,
                                         u"double"_s};
    // Each press of a right double click is a press of its own, and neither selects.
    QTest::newRow("right") << Qt::RightButton << 0 << QStringList{u"pressed"_s, u"pressed"_s};
}

void ListAndEntryTest::doubleClick() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, expected);
    QFETCH(QStringList, log);

    ListWindow w(Gestures);
    w.show();
    w.select(0);
    // What the window system delivers: the second press comes both as a press and as the
    // double click.
    const QPoint at = w.rowCentre(2);
    // A full click, then the second press, the double-click event and the release. row 0 was
    // selected first, so a right double click leaves 0.
    QTest::mouseClick(w.view.viewport(), button, {}, at);
    QTest::mousePress(w.view.viewport(), button, {}, at);
    QTest::mouseDClick(w.view.viewport(), button, {}, at);
    QTest::mouseRelease(w.view.viewport(), button, {}, at);
    QCOMPARE(w.log, log);
    QCOMPARE(w.model.selectedRow(), expected);
    QCOMPARE(w.shownRow(), expected);
}

// Dragging with the left button carries the selection along, and each new row is the user's.
void ListAndEntryTest::dragSelects() {
    ListWindow w(Gestures);
    w.show();
    // Pressing on row 1 and moving to row 3 with the button held must report row 1 on the press
    // and row 3 during the drag. The release on row 3 adds no further click.
    QTest::mousePress(w.view.viewport(), Qt::LeftButton, {}, w.rowCentre(1));
    QTest::mouseMove(w.view.viewport(), w.rowCentre(3));
    QTest::mouseRelease(w.view.viewport(), Qt::LeftButton, {}, w.rowCentre(3));
    // The number of "moved" reports during the drag is not under test, so they are dropped before
    // comparing.
    w.log.removeAll(u"moved"_s);
    QCOMPARE(w.log, (QStringList{u"clicked 1"_s, u"pressed"_s, u"clicked 3"_s}));
    QCOMPARE(w.model.selectedRow(), 3);
}

// Keys are stored as int and turned back into Qt::Key when clicked.
void ListAndEntryTest::keyboard_data() {
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    // Rows: 0 cDPW, 1 PSDF, 2 SD, 3 WPFD, 4 SSFP, 5 PWPFSSSD.
    QTest::newRow("down from none takes the first") << -1 << int(Qt::Key_Down) << 0;
    // Down from row 1 ("PSDF") goes to row 2 ("SD"); the next row is the reverse.
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("end") << 1 << int(Qt::Key_End) << 5;
    QTest::newRow("home") << 3 << int(Qt::Key_Home) << 0;
    // Page Down from row 2 must end on the last row, 5, and Page Up from row 4 on the first.
    QTest::newRow("page down stops at the last") << 2 << int(Qt::Key_PageDown) << 5;
    QTest::newRow("page up stops at the first") << 4 << int(Qt::Key_PageUp) << 0;
    // S with nothing selected finds the first row starting with S, row 2 "SD".
    QTest::newRow("letter from none") << -1 << int(Qt::Key_S) << 2;
    // From row 2, which starts with S itself, S moves on to the next S row, 4 "SSFP".
    QTest::newRow("letter goes to the next") << 2 << int(Qt::Key_S) << 4;
    // From row 4 there is no later S row, so the search wraps to row 2.
    QTest::newRow("letter goes round") << 4 << int(Qt::Key_S) << 2;
    // C from row 3 finds row 0 "cDPW", whose first letter is lower case.
    QTest::newRow("letter ignores case") << 3 << int(Qt::Key_C) << 0;
    // Row 1 "PSDF" already starts with P; pressing P moves on to row 5 "PWPFSSSD".
    QTest::newRow("same letter again moves on") << 1 << int(Qt::Key_P) << 5;
    // The -2 sentinel: Down on the last row and a letter no row starts with both leave the
    // selection alone.
    QTest::newRow("down on the last row") << 5 << int(Qt::Key_Down) << -2;
    QTest::newRow("letter without a match") << 3 << int(Qt::Key_Z) << -2;
}

// expected -2: the selection stays and nothing is reported.
void ListAndEntryTest::keyboard() {
    QFETCH(int, initial);
    QFETCH(int, key);
    QFETCH(int, expected);

    // A 200-pixel-high window is used for the key tests.
    ListWindow w(Gestures, {120, 200});
    // The selection is made before the window is shown so that it is already in place when the
    // focus arrives.
    w.select(initial);
    // Gaining the focus makes a row current without selecting it; that must not count.
    w.show();
    // The window must be active and the view focused, or the key click would not reach the list.
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    QTRY_VERIFY(w.view.hasFocus());
    QTest::keyClick(&w.view, Qt::Key(key));
    // For -2 the row stays the initial one; for example, Down on row 5 stays on 5 with an empty
    // log.
    const int row = expected == -2 ? initial : expected;
    // A key that moves the selection must be reported exactly once, with the new row.
    QCOMPARE(w.log, expected == -2 ? QStringList{} : QStringList{u"clicked %1"_s.arg(row)});
    QCOMPARE(w.model.selectedRow(), row);
    QCOMPARE(w.shownRow(), row);
}

// A row chosen by assistive technology (a screen reader's select or toggle action on a list
// item) is picked as with the mouse or the keys, and asking for no row keeps the one there.
void ListAndEntryTest::assistiveSelection_data() {
    // log is what the action must report; expected is the row selected afterwards in both model
    // and view.
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("expected");
    QTest::newRow("another row") << 1 << 3 << QStringList{u"clicked 3"_s} << 3;
    QTest::newRow("a row when none is selected") << -1 << 4 << QStringList{u"clicked 4"_s} << 4;
    // Toggling the row that is already selected reports nothing and leaves row 2 selected.
    QTest::newRow("the selected row, toggled off") << 2 << 2 << QStringList{} << 2;
}

void ListAndEntryTest::assistiveSelection() {
    QFETCH(int, initial);
    QFETCH(int, row);
    QFETCH(QStringList, log);
    QFETCH(int, expected);
    ListWindow w(Gestures, {120, 200});
    w.select(initial);
    w.show();
    // The view must expose a table interface whose cell at (row, 0) carries actions.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&w.view);
    QVERIFY(list && list->tableInterface());
    QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
    QVERIFY(cell && cell->actionInterface());
    // The toggle action is used in every case, including on the row that is already selected.
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(w.log, log);
    QCOMPARE(w.model.selectedRow(), expected);
    QCOMPARE(w.shownRow(), expected);
}

void ListAndEntryTest::syncSelection_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("scrollFirst"); // scroll the selected row out of view beforehand

    // Row 900 lies far below the first screenful of 1000 rows, so selecting it needs a scroll.
    QTest::newRow("far row") << 900 << false;
    // After scrolling to the bottom, row 0 must be brought back into view.
    QTest::newRow("first row from the bottom") << 0 << true;
    QTest::newRow("none") << -1 << false;
    // Row 5 is selected again after scrolling away from it; the scroll position must stay as it
    // was.
    QTest::newRow("row already selected stays where it is") << 5 << true;
}

void ListAndEntryTest::syncSelection() {
    QFETCH(int, row);
    QFETCH(bool, scrollFirst);

    // A 1000-row list is long enough for scrolling to matter.
    ListWindow w(numberedLines(1000));
    w.show();
    w.select(5);
    if (scrollFirst)
        w.view.scrollToBottom();
    // The scroll position is taken after the optional scroll and before the second select, so for
    // row 5 any change would come from that select.
    const int scrolled = w.view.verticalScrollBar()->value();
    w.select(row);

    // None of these programmatic selections may be reported, whatever the row.
    QVERIFY(w.log.isEmpty());
    QCOMPARE(w.shownRow(), row);
    QCOMPARE(w.model.selectedRow(), row);
    // For row 5 the scroll bar must not move; other rows must be fully visible; -1 checks only
    // that no row is shown selected.
    if (row == 5)
        QCOMPARE(w.view.verticalScrollBar()->value(), scrolled);
    else if (row >= 0)
        QVERIFY(w.rowVisible(row));
}

void ListAndEntryTest::refreshLongList() {
    // The view starts out showing a single row before the model's text is replaced.
    ListWindow w(u"a\n"_s);
    w.show();
    w.model.setText(numberedLines(100000));
    // After refresh the view holds 100,000 rows, one per line; the trailing newline adds none.
    w.view.refresh();
    QCOMPARE(w.view.model()->rowCount(), 100000);
    w.select(99999);
    QVERIFY(w.rowVisible(99999));
    // The last row's text is "row 99999", so no line is lost or shifted at this size.
    QCOMPARE(w.view.model()->index(99999, 0).data().toString(), u"row 99999"_s);
    // Row spacing is compared with DesignRowHeight only at a logical 96 DPI; other DPI values skip
    // this check.
    if (w.view.logicalDpiY() == 96) {
        const auto top = [&w](int r) {
            return w.view.visualRect(w.view.model()->index(r, 0)).top();
        };
        QCOMPARE(top(99999) - top(99998), ListBoxView::DesignRowHeight);
    }
    // A refresh shows the new items from the top with the model's selection, here none.
    w.model.setText(Gestures);
    w.view.refresh();
    // The six Gestures rows replace the 100,000 rows. Row 0 must be visible even though row 99999
    // was in view before.
    QCOMPARE(w.view.model()->rowCount(), 6);
    QCOMPARE(w.shownRow(), -1);
    QVERIFY(w.rowVisible(0));
    QVERIFY(w.log.isEmpty());
}

// entry picks the EntryField over the list. frame turns the hover frame on. onFrame moves to x =
// 1, on the frame, instead of x = 30. reported says whether mouseMoved must fire.
void ListAndEntryTest::mouseMoves_data() {
    QTest::addColumn<bool>("entry");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("onFrame");
    QTest::addColumn<bool>("reported");

    QTest::newRow("list") << false << false << false << true;
    QTest::newRow("list with frame") << false << true << false << true;
    QTest::newRow("entry") << true << false << false << true;
    // Only a move onto the entry's frame goes unreported; a move inside the frame, or with no
    // frame, is still reported.
    QTest::newRow("entry, on its frame") << true << true << true << false;
    QTest::newRow("entry, inside its frame") << true << true << false << true;
}

void ListAndEntryTest::mouseMoves() {
    QFETCH(bool, entry);
    QFETCH(bool, frame);
    QFETCH(bool, onFrame);
    QFETCH(bool, reported);

    ListWindow w(Gestures);
    EntryField field;
    // Moves are sent to the field itself, or to the list's viewport.
    QWidget* target = entry ? static_cast<QWidget*>(&field) : w.view.viewport();
    if (entry) {
        // In the entry cases only the field is shown, in a window 185×28. Spies on both widgets
        // are set up regardless, and only the relevant one is read.
        field.setHoverFrame(frame);
        field.resize(185, 28);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
    } else {
        w.view.setHoverFrame(frame);
        w.show();
    }
    QSignalSpy listMoves(&w.view, &ListBoxView::mouseMoved);
    QSignalSpy entryMoves(&field, &EntryField::mouseMoved);
    // y is half the target's height. x = 1 falls within the frame's two outer columns that
    // showsHoverFrame reads.
    const QPoint at = onFrame ? QPoint(1, target->height() / 2) : QPoint(30, target->height() / 2);
    // Two moves three pixels apart ensure at least one real move; only whether any report came is
    // compared, not how many.
    QTest::mouseMove(target, at - QPoint(0, 3));
    QTest::mouseMove(target, at);
    QCOMPARE((entry ? entryMoves : listMoves).count() > 0, reported);
}

void ListAndEntryTest::listHoverFrame_data() {
    // The rows with the same initial and set values check that setting the frame to its current
    // state moves and repaints nothing.
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("set");

    QTest::newRow("on") << false << true;
    QTest::newRow("off") << true << false;
    QTest::newRow("on again") << true << true;
    QTest::newRow("off again") << false << false;
}

namespace {

// Lowered outside, raised inside, on both sides.
bool showsHoverFrame(QWidget& widget) {
    // The widget is rendered to an image and its pixel row at half height is sampled.
    const QImage image = widget.grab().toImage();
    // Colours must match the palette's Mid and Light exactly.
    const QRgb shadow = widget.palette().color(QPalette::Mid).rgb();
    const QRgb light = widget.palette().color(QPalette::Light).rgb();
    const int y = image.height() / 2;
    // Two outer columns on each side are read: shadow then light on the left, light then shadow on
    // the right. Any other colour in those four pixels reads as no frame.
    const int right = image.width() - 1;
    return image.pixel(0, y) == shadow && image.pixel(1, y) == light &&
           image.pixel(right, y) == light && image.pixel(right - 1, y) == shadow;
}

} // namespace

void ListAndEntryTest::listHoverFrame() {
    QFETCH(bool, initial);
    QFETCH(bool, set);

    ListWindow w(Gestures);
    w.view.setHoverFrame(initial);
    w.show();
    // Pending layout and paint work from showing is finished first, so neither the recorded
    // geometry nor the paint count includes it.
    QCoreApplication::processEvents();
    const QRect before = w.view.viewport()->geometry();

    // The counter watches both the view and its viewport only while the frame changes, so only
    // paints caused by setHoverFrame are counted.
    PaintCounter counter;
    w.view.installEventFilter(&counter);
    w.view.viewport()->installEventFilter(&counter);
    w.view.setHoverFrame(set);
    QCoreApplication::processEvents();
    w.view.removeEventFilter(&counter);
    w.view.viewport()->removeEventFilter(&counter);

    // The viewport shrinks by 2 pixels on every side when the frame comes on, grows back by 2 when
    // it goes, and stays put otherwise. For example, a viewport at (1,1) of 118×98 becomes (3,3)
    // of 114×94.
    const int inset = set == initial ? 0 : set ? 2 : -2;
    QCOMPARE(w.view.viewport()->geometry(), before.adjusted(inset, inset, -inset, -inset));
    // A repaint is required exactly when the frame state changes.
    QCOMPARE(counter.paints > 0, set != initial);
    QCOMPARE(showsHoverFrame(w.view), set);
}

// ---- entry field ---------------------------------------------------------------------------

void ListAndEntryTest::entryCapitals_data() {
    // changes is the exact number of textChanged signals the one edit must produce.
    QTest::addColumn<Entry>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("changes");

    QTest::newRow("typed letter") << Entry::Type << u"w"_s << u"W"_s << 1;
    // Four typed keys give four changes; the ? has no capital and stays as it is.
    QTest::newRow("typed moves") << Entry::Type << u"sd?x"_s << u"SD?X"_s << 4;
    // A paste, an insert or a setText is one edit and one change, even for several letters.
    QTest::newRow("pasted") << Entry::Paste << u"pwpf"_s << u"PWPF"_s << 1;
    QTest::newRow("inserted") << Entry::Insert << u"cdpw"_s << u"CDPW"_s << 1;
    QTest::newRow("set") << Entry::SetText << u"sd"_s << u"SD"_s << 1;
    QTest::newRow("set in capitals") << Entry::SetText << u"SD"_s << u"SD"_s << 1;
    // Unicode's full upper case of ß is the two letters "SS"; the field keeps ß, so the text is
    // not lengthened.
    QTest::newRow("sharp s stays one character") << Entry::SetText << u"ßw"_s << u"ßW"_s << 1;
    QTest::newRow("typed sharp s") << Entry::Type << u"ß"_s << u"ß"_s << 1;
    // Accented letters are capitalised too: é becomes É and ñ becomes Ñ.
    QTest::newRow("accented") << Entry::Insert << u"éñ"_s << u"ÉÑ"_s << 1;
}

void ListAndEntryTest::entryCapitals() {
    QFETCH(Entry, how);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(int, changes);

    EntryField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // The spy starts after the window is shown, so only the edit's own changes are counted.
    QSignalSpy spy(&field, &EntryField::textChanged);
    switch (how) {
    case Entry::Type:
        QTest::keyClicks(&field, input);
        break;
    case Entry::Paste:
        // The paste goes through the clipboard and the platform's paste shortcut, as a user's
        // would.
        QGuiApplication::clipboard()->setText(input);
        QTest::keySequence(&field, QKeySequence::Paste);
        break;
    case Entry::Insert:
        field.insert(input);
        break;
    case Entry::SetText:
        field.setText(input);
        break;
    }
    QCOMPARE(field.text(), expected);
    QCOMPARE(spy.count(), changes);
    // Every reported text is already in capitals: no lower-case step is ever seen.
    for (const QList<QVariant>& change : spy)
        QCOMPARE(change.front().toString(), fieldUpperCase(change.front().toString()));
    // The last reported text equals the final text, so the field reports nothing after it settles.
    QCOMPARE(spy.back().front().toString(), expected);
}

void ListAndEntryTest::entryHasNoLengthLimit() {
    EntryField field;
    // 40,000 characters are set, and one more typed key must make 40,001 with nothing cut off; the
    // field is never shown.
    const QString moves(40000, u'w');
    field.setText(moves);
    QCOMPARE(field.text().size(), moves.size());
    QTest::keyClick(&field, Qt::Key_S);
    QCOMPARE(field.text().size(), moves.size() + 1);
}

// A history of 40,000 moves: the field's text is always the whole of it, edits at the end and at
// its very start land where they should, a selection of all of it is replaced, deleted and
// copied whole, and every edit is reported once.
enum class LongEdit {
    TypeAtEnd,
    // Backspace with the cursor at the very start has nothing to delete.
    BackspaceAfterHome,
    DeleteAfterHome,
    SelectAllDelete,
    SelectAllType,
    SelectAllCopy,
    // Only the first three characters differ from the text already there.
    SetSameEnding,
    SetShort
};

void ListAndEntryTest::entryLongHistory_data() {
    QTest::addColumn<LongEdit>("edit");
    QTest::addColumn<int>("changes");
    QTest::addRow("a move typed at the end") << LongEdit::TypeAtEnd << 1;
    // Backspace at position 0 changes nothing, so nothing is reported.
    QTest::addRow("Home, then Backspace") << LongEdit::BackspaceAfterHome << 0;
    QTest::addRow("Home, then Delete") << LongEdit::DeleteAfterHome << 1;
    QTest::addRow("select all, Delete") << LongEdit::SelectAllDelete << 1;
    QTest::addRow("select all, a move typed") << LongEdit::SelectAllType << 1;
    // Copying leaves the text untouched and reports nothing.
    QTest::addRow("select all, copy") << LongEdit::SelectAllCopy << 0;
    QTest::addRow("written again, only the first moves differ") << LongEdit::SetSameEnding << 1;
    QTest::addRow("written again, short") << LongEdit::SetShort << 1;
}

void ListAndEntryTest::entryLongHistory() {
    QFETCH(LongEdit, edit);
    QFETCH(int, changes);
    // Every position tells itself apart: no two stretches of the history are alike.
    QString history;
    // Appends each number followed by one of the five letters in turn, "0D1F2P3S4W5D…", until
    // there are at least 40,000 characters. The last number can carry it a few characters past
    // 40,000.
    for (int i = 0; history.size() < 40000; ++i)
        history += QString::number(i) + u"DFPSW"_s.at(i % 5);
    EntryField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // The lower-cased history must come back exactly as history, since only its letters change
    // case. The spy is created afterwards, so this setup is not counted.
    field.setText(history.toLower());
    QCOMPARE(field.text(), history);

    QSignalSpy spy(&field, &EntryField::textChanged);
    QString expected;
    switch (edit) {
    case LongEdit::TypeAtEnd:
        QTest::keyClick(&field, Qt::Key_D);
        expected = history + u"D"_s;
        break;
    case LongEdit::BackspaceAfterHome:
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_Backspace);
        expected = history;
        break;
    case LongEdit::DeleteAfterHome:
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_Delete);
        // Delete at Home removes the leading "0".
        expected = history.sliced(1);
        break;
    case LongEdit::SelectAllDelete:
        QTest::keySequence(&field, QKeySequence::SelectAll);
        // expected stays an empty string: the whole text is deleted in one reported change.
        QTest::keyClick(&field, Qt::Key_Delete);
        break;
    case LongEdit::SelectAllType:
        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keyClick(&field, Qt::Key_W);
        expected = u"W"_s;
        break;
    case LongEdit::SelectAllCopy:
        QTest::keySequence(&field, QKeySequence::SelectAll);
        QTest::keySequence(&field, QKeySequence::Copy);
        // The clipboard must hold the whole history, not a shortened copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), history);
        expected = history;
        break;
    case LongEdit::SetSameEnding:
        // The history begins "0D1", so those three characters become "SSS" and the rest is
        // identical; this is still one change.
        expected = u"SSS"_s + history.sliced(3);
        field.setText(expected);
        break;
    case LongEdit::SetShort:
        expected = u"PSDF"_s;
        field.setText(expected);
        break;
    }
    QCOMPARE(field.text(), expected);
    QCOMPARE(spy.count(), changes);
}

// Assistive technology reads the whole of a history of 20,000 moves, and what it writes becomes
// the whole history, in capitals, reported once.
void ListAndEntryTest::entryAssistiveTechnology() {
    // The factory is registered before the field's interface is queried, so the field gets the
    // entryFieldAccessible interface.
    QAccessible::installFactory(entryFieldAccessible);
    QString history;
    // Adds one character per step, cycling "DFPSW?", so the loop stops at exactly 20,000
    // characters, already in capitals.
    for (int i = 0; history.size() < 20000; ++i)
        history += u"DFPSW?"_s.at(i % 6);
    EntryField field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setText(history);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&field);
    QVERIFY(iface && iface->textInterface() && iface->editableTextInterface());
    QCOMPARE(iface->role(), QAccessible::EditableText);
    // The interface reports the whole value, a count of 20,000 and the cursor at 20,000, where
    // setText left it.
    QCOMPARE(iface->text(QAccessible::Value), history);
    QCOMPARE(iface->textInterface()->characterCount(), history.size());
    QCOMPARE(iface->textInterface()->text(0, 6), u"DFPSW?"_s);
    QCOMPARE(iface->textInterface()->cursorPosition(), history.size());
    // Selection 0 runs from offset 0 to 19,990, so the field's selected text is the first 19,990
    // characters.
    iface->textInterface()->setSelection(0, 0, 19990);
    QCOMPARE(field.selectedText(), history.first(19990));

    QSignalSpy spy(&field, &EntryField::textChanged);
    // Lower-case text inserted at offset 0 arrives capitalised in front of the history: one
    // change. Replacing the whole value is the second.
    iface->editableTextInterface()->insertText(0, u"sd"_s);
    QCOMPARE(field.text(), u"SD"_s + history);
    iface->setText(QAccessible::Value, u"psdf"_s);
    QCOMPARE(field.text(), u"PSDF"_s);
    QCOMPARE(spy.count(), 2);
}

void ListAndEntryTest::entryFocusSelectsNothing_data() {
    QTest::addColumn<Qt::FocusReason>("reason");

    QTest::newRow("tab") << Qt::TabFocusReason;
    QTest::newRow("backtab") << Qt::BacktabFocusReason;
    QTest::newRow("shortcut") << Qt::ShortcutFocusReason;
    QTest::newRow("mouse") << Qt::MouseFocusReason;
}

void ListAndEntryTest::entryFocusSelectsNothing() {
    QFETCH(Qt::FocusReason, reason);

    QWidget window;
    // A plain QLineEdit is placed beside the field so the field can gain the focus from another
    // widget.
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* field = new EntryField(&window);
    layout->addWidget(other);
    layout->addWidget(field);
    // Text set before showing is capitalised as well.
    field->setText(u"pwpf"_s);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus first goes to the other widget, so the field's focus below is a real gain with the
    // given reason.
    other->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(other->hasFocus());

    field->setFocus(reason);
    QTRY_VERIFY(field->hasFocus());
    // A QLineEdit selects all of its text on Tab, Backtab or shortcut focus; for every reason
    // here, the field must select nothing.
    QVERIFY(!field->hasSelectedText());
    QCOMPARE(field->text(), u"PWPF"_s);
}

void ListAndEntryTest::entryHoverFrame_data() {
    QTest::addColumn<bool>("set");

    // Turning the frame off must repaint and remove it; setting it on while already on must change
    // nothing.
    QTest::newRow("off") << false;
    QTest::newRow("kept on") << true;
}

// The field starts with the frame.
void ListAndEntryTest::entryHoverFrame() {
    QFETCH(bool, set);

    EntryField field;
    field.setText(u"SD"_s);
    field.resize(185, 28);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // With no call to setHoverFrame, the frame is on and visible.
    QVERIFY(field.hoverFrame());
    QVERIFY(showsHoverFrame(field));
    // The caret rectangle is taken with the frame present, as the base for the shift checked at
    // the end.
    const QRect caret = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();

    PaintCounter counter;
    field.installEventFilter(&counter);
    field.setHoverFrame(set);
    QCoreApplication::processEvents();
    field.removeEventFilter(&counter);

    // A repaint happens only when the frame actually goes away.
    QCOMPARE(counter.paints > 0, !set);
    QCOMPARE(showsHoverFrame(field), set);
    // The text moves out by the frame's width when the frame goes.
    QCOMPARE(field.inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
             caret.left() - (set ? 0 : 2));
}

} // namespace quorvane

// QTEST_MAIN creates the application and runs every test slot. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(quorvane::ListAndEntryTest)
#include "test_list_and_entry.moc"
