// What the window leaves to the desktop, on the offscreen platform under either desktop's
// rules: its place on the screen, and the activation that the pointer coming over a control
// asks for. Where the menus open under each is in test_window_menus; the real program on a
// Wayland compositor is in wayland_window_test.sh.

#include "Desktop.h"
#include "ListBoxView.h"
#include "TForm1.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using quorvane::app::Desktop;
using quorvane::app::TForm1;

Q_DECLARE_METATYPE(quorvane::app::Desktop)

namespace {

// One row for each desktop, named after what the window does there.
void desktopRows(const char* onX11, const char* onWayland) {
    QTest::addColumn<Desktop>("desktop");
    QTest::newRow(onX11) << Desktop::X11;
    QTest::newRow(onWayland) << Desktop::Wayland;
}

} // namespace

class WindowDesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On X11 the window, frame counted in, is centred on its screen once the frame is known;
    // on Wayland the compositor places it, and the program leaves it where it stands.
    void placement_data() { desktopRows("X11: centred", "Wayland: left to the compositor"); }
    void placement() {
        QFETCH(Desktop, desktop);
        TForm1 form(u"Quorvane"_s);
        form.move(7, 9);
        quorvane::app::centreOnScreen(form, desktop);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect frame = form.frameGeometry();
        const QRect screen = form.screen()->geometry();
        const QPoint centred((screen.width() - frame.width()) / 2,
                             (screen.height() - frame.height()) / 2);
        QCOMPARE(frame.topLeft(), desktop == Desktop::X11 ? centred : QPoint(7, 9));
    }

    // The pointer comes over a list of the window while another window is active. On X11 the
    // window asks to be activated and the list gets the focus; a Wayland client cannot
    // activate itself, so the window stays inactive with the list as its focus, ready for
    // when the user activates it. The hover frame moves either way.
    void hoverOverAnInactiveWindow_data() {
        desktopRows("X11: activated", "Wayland: left inactive");
    }
    void hoverOverAnInactiveWindow() {
        QFETCH(Desktop, desktop);
        TForm1 form(u"Quorvane"_s);
        form.setDesktop(desktop);
        form.FormCreate();
        form.show();
        QWidget other;
        other.setGeometry(600, 600, 100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!form.isActiveWindow());

        QWidget* const rows = form.ListBox2->viewport();
        QMouseEvent move(QEvent::MouseMove, QPointF(12, 6), rows->mapToGlobal(QPointF(12, 6)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &move);
        QVERIFY(form.ListBox2->hoverFrame());
        QCOMPARE(form.focusWidget(), form.ListBox2);
        if (desktop == Desktop::X11) {
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QVERIFY(form.ListBox2->hasFocus());
        } else {
            QApplication::processEvents(); // an activation asked for would arrive here
            QVERIFY(other.isActiveWindow());
            QVERIFY(!form.isActiveWindow());
        }
    }

    // The program picks its own window frame only when Qt will start on Wayland, decided as Qt
    // decides the platform: the argument over the variable over the session.
    void mayStartOnWayland_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("wayland");
        const QStringList none{u"Quorvane"_s};
        QTest::newRow("the variable") << none << u"wayland"_s << u""_s << true;
        QTest::newRow("Wayland with EGL") << none << u"wayland-egl"_s << u"x11"_s << true;
        QTest::newRow("Wayland first in a list") << none << u"wayland;xcb"_s << u""_s << true;
        QTest::newRow("Wayland second in a list") << none << u"xcb;wayland"_s << u""_s << true;
        QTest::newRow("X11 in a Wayland session") << none << u"xcb"_s << u"wayland"_s << false;
        QTest::newRow("a Wayland session") << none << u""_s << u"wayland"_s << true;
        QTest::newRow("an X11 session") << none << u""_s << u"x11"_s << false;
        QTest::newRow("the argument over the variable")
            << QStringList{u"Quorvane"_s, u"-platform"_s, u"wayland"_s} << u"xcb"_s << u""_s
            << true;
        QTest::newRow("two dashes, over the session")
            << QStringList{u"Quorvane"_s, u"--platform"_s, u"offscreen"_s} << u""_s << u"wayland"_s
            << false;
        QTest::newRow("the last argument counts")
            << QStringList{u"Quorvane"_s, u"-platform"_s, u"wayland"_s, u"-platform"_s, u"xcb"_s}
            << u""_s << u""_s << false;
        QTest::newRow("an argument without its value")
            << QStringList{u"Quorvane"_s, u"-platform"_s} << u"wayland"_s << u""_s << true;
    }
    void mayStartOnWayland() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, variable);
        QFETCH(QString, session);
        QFETCH(bool, wayland);
        QCOMPARE(quorvane::app::mayStartOnWayland(arguments, variable, session), wayland);
    }
};

QTEST_MAIN(WindowDesktopTest)
#include "test_window_desktop.moc"
