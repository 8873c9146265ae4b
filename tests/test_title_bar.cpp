// The buttons that the program's window frame on Wayland offers a window, and where a press on
// its title bar lands.

#include "TitleBar.h"

#include <QTest>

using quorvane::decoration::buttonsFor;
using quorvane::decoration::FrameLayout;
using quorvane::decoration::TitleButton;
using quorvane::decoration::TitleButtons;

// Lets the QTest data columns below carry these types.
Q_DECLARE_METATYPE(quorvane::decoration::TitleButtons)
Q_DECLARE_METATYPE(quorvane::decoration::TitleButton)

class TitleBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttons_data() {
        QTest::addColumn<Qt::WindowFlags>("flags");
        QTest::addColumn<bool>("fixedSize");
        // Example: {false, false, true} offers close alone and {true, false, true} leaves out
        // maximise, so the fields read minimise, maximise, close.
        QTest::addColumn<TitleButtons>("buttons");
        const Qt::WindowFlags main =
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        // Customised flags naming only title and close give close alone.
        QTest::newRow("the main window: title and close")
            << main << true << TitleButtons{false, false, true};
        QTest::newRow("the same, resizable") << main << false << TitleButtons{false, false, true};
        QTest::newRow("a plain window: all")
            << Qt::WindowFlags(Qt::Window) << false << TitleButtons{true, true, true};
        // A fixed size drops maximise even where it would otherwise be offered.
        QTest::newRow("a plain window of fixed size: no maximise")
            << Qt::WindowFlags(Qt::Window) << true << TitleButtons{true, false, true};
        // An explicit maximise hint still gives way to a fixed size.
        QTest::newRow("maximise asked for, fixed size")
            << (main | Qt::WindowMaximizeButtonHint) << true << TitleButtons{false, false, true};
        QTest::newRow("minimise and maximise asked for")
            << (main | Qt::WindowMinMaxButtonsHint) << false << TitleButtons{true, true, true};
        // Customising without naming any button offers none.
        QTest::newRow("customised with no button")
            << (Qt::Window | Qt::CustomizeWindowHint) << false << TitleButtons{};
        // A dialog that names its buttons without the customise hint gets just those named.
        QTest::newRow("a button named without customising")
            << (Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) << false
            << TitleButtons{false, false, true};
    }
    void buttons() {
        QFETCH(Qt::WindowFlags, flags);
        QFETCH(bool, fixedSize);
        QFETCH(TitleButtons, buttons);
        QCOMPARE(buttonsFor(flags, fixedSize), buttons);
    }

    // A 300 by 200 surface with a 22-pixel title bar: the buttons sit at the title bar's right
    // end, close rightmost; what a window is not offered is title bar there.
    void pressLands_data() {
        QTest::addColumn<TitleButtons>("buttons");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<TitleButton>("button");
        const TitleButtons closeOnly{false, false, true};
        const TitleButtons all{true, true, true};
        // x 277 still lands on close and x 275 does not, so close's left edge lies between them.
        QTest::newRow("close, alone") << closeOnly << QPointF(285, 15) << TitleButton::Close;
        QTest::newRow("close's left edge") << closeOnly << QPointF(277, 10) << TitleButton::Close;
        QTest::newRow("left of close, alone") << closeOnly << QPointF(275, 15) << TitleButton::None;
        QTest::newRow("close, among all") << all << QPointF(285, 15) << TitleButton::Close;
        // Among all three, maximise and minimise stand left of close in turn.
        QTest::newRow("maximise, among all") << all << QPointF(267, 15) << TitleButton::Maximise;
        QTest::newRow("minimise, among all") << all << QPointF(251, 15) << TitleButton::Minimise;
        QTest::newRow("the caption") << all << QPointF(100, 15) << TitleButton::None;
        // y 40 lies below the 22-pixel title bar, inside the contents.
        QTest::newRow("the contents") << all << QPointF(285, 40) << TitleButton::None;
    }
    void pressLands() {
        QFETCH(TitleButtons, buttons);
        QFETCH(QPointF, point);
        QFETCH(TitleButton, button);
        // A surface of 300 by 200 with a 22-pixel title bar.
        const FrameLayout frame(QSize(300, 200), 22, buttons);
        QCOMPARE(frame.buttonAt(point), button);
        // The caption never runs under a button.
        for (TitleButton each : {TitleButton::Minimise, TitleButton::Maximise, TitleButton::Close})
            QVERIFY(!frame.captionArea().intersects(frame.button(each)));
        // The contents start below the title bar rather than under it.
        QVERIFY(!frame.contents().intersects(frame.titleBar()));
    }
};

QTEST_APPLESS_MAIN(TitleBarTest)
#include "test_title_bar.moc"
