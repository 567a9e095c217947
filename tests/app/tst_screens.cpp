// The bar on the test session's screen as users meet it: out of the way of a full-screen window,
// hidden on demand, on the monitor the preference names. Needs the session's window manager
// (scripts/session.sh --wm) and xrandr.
#include "AppInstance.h"
#include "DesktopDriver.h"
#include "TestMain.h"
#include "platform/linux/X11Connection.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <xcb/xcb.h>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

const QRect CollapsedBar(644, 0, 152, 32);

QStringList bars()
{
    return DesktopDriver::visibleWindows(QStringLiteral("Tavelin"));
}

QRect barGeometry()
{
    return DesktopDriver::windowGeometry(bars().value(0)).value_or(QRect());
}

bool xrandr(const QStringList &arguments)
{
    return DesktopDriver::run(QStringLiteral("xrandr"), arguments).has_value();
}

// Every request sent so far has reached the X server and been answered.
bool xRoundTrip()
{
    return DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}).has_value();
}

} // namespace

class ScreensTest : public QObject
{
    Q_OBJECT

private:
    AppInstance m_app;

    QVariant property(const char *name) { return m_app.property(QString::fromLatin1(name)); }
    bool setScreen(const QString &value)
    {
        return m_app.ctl({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("screen"), value}).exitCode == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DesktopDriver::movePointer(100, 700));
        QVERIFY(m_app.start());
        QTRY_COMPARE_WITH_TIMEOUT(bars().size(), 1, 15000);
        QTRY_COMPARE(barGeometry(), CollapsedBar);
    }

    void givesWayToAFullScreenWindow()
    {
        QWidget film;
        film.setWindowTitle(QStringLiteral("Film"));
        film.showFullScreen();
        if (!QTest::qWaitForWindowExposed(&film) || !QTest::qWaitFor([&] { return film.geometry() == QRect(0, 0, 1440, 900); }))
            QSKIP("no window manager made the window full screen");
        QTRY_VERIFY(bars().isEmpty());

        // Resting where the bar was opens nothing: no window of the app is there to be entered.
        QVERIFY(DesktopDriver::movePointer(720, 10));
        QVERIFY(xRoundTrip());
        QCOMPARE(property("Expanded").toBool(), false);
        QVERIFY(bars().isEmpty());

        // Opened on request, the card still comes, over the film, and goes again.
        QVERIFY(DesktopDriver::movePointer(100, 700));
        QVERIFY(m_app.call(QStringLiteral("Open"), {QString()}));
        QTRY_COMPARE(bars().size(), 1);
        QCOMPARE(property("Expanded").toBool(), true);
        QVERIFY(m_app.call(QStringLiteral("Close")));
        QTRY_VERIFY(bars().isEmpty());

        // Leaving full screen brings the bar back.
        film.showNormal();
        QTRY_COMPARE(bars().size(), 1);
        QTRY_COMPARE(barGeometry(), CollapsedBar);

        // Full screen again, then another window becomes the active one.
        film.showFullScreen();
        QTRY_VERIFY(bars().isEmpty());
        QWidget other;
        other.setWindowTitle(QStringLiteral("Other"));
        other.setGeometry(200, 200, 300, 200);
        other.show();
        other.activateWindow();
        QTRY_COMPARE(bars().size(), 1);
    }

    // The window manager may name as active a window that is gone by the time the app asks.
    void survivesAnActiveWindowThatIsGone()
    {
        xcb_connection_t *c = X11::connection();
        QVERIFY(c);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t gone = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, gone, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_destroy_window(c, gone);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, X11::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &gone);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QVERIFY(xRoundTrip());
        QCOMPARE(m_app.nameOwner(), m_app.process().processId());
        QCOMPARE(property("Expanded").toBool(), false);
        QTRY_COMPARE(bars().size(), 1);
    }

    void hiddenOnDemandAcrossARestart()
    {
        AppInstance::Result hide = m_app.ctl({QStringLiteral("hide")});
        QCOMPARE(hide.exitCode, 0);
        QTRY_VERIFY(bars().isEmpty());
        QCOMPARE(property("Hidden").toBool(), true);
        QVERIFY(m_app.ctl({QStringLiteral("status")}).out.contains("bar: hidden"));

        m_app.stop();
        QVERIFY(m_app.start());
        QCOMPARE(property("Hidden").toBool(), true);
        QVERIFY(xRoundTrip());
        QVERIFY(bars().isEmpty());

        // The card still opens on request.
        QVERIFY(m_app.call(QStringLiteral("Open"), {QString()}));
        QTRY_COMPARE(bars().size(), 1);
        QVERIFY(m_app.call(QStringLiteral("Close")));
        QTRY_VERIFY(bars().isEmpty());

        QCOMPARE(m_app.ctl({QStringLiteral("show")}).exitCode, 0);
        QTRY_COMPARE(bars().size(), 1);
        QCOMPARE(property("Hidden").toBool(), false);
    }

    // Two monitors of different sizes on the one virtual screen: the primary on the left.
    void followsTheChosenMonitor()
    {
        if (!xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*LEFT"), QStringLiteral("800/211x900/238+0+0"),
                     QStringLiteral("screen")}))
            QSKIP("xrandr cannot set monitors here");
        QVERIFY(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("640/169x480/127+800+0"),
                        QStringLiteral("none")}));
        QTRY_COMPARE(QGuiApplication::screens().size(), 2);
        QTRY_COMPARE(barGeometry(), QRect(400 - 76, 0, 152, 32));
        QCOMPARE(property("Screen").toString(), QStringLiteral("LEFT"));

        QVERIFY(setScreen(QStringLiteral("RIGHT")));
        QTRY_COMPARE(barGeometry(), QRect(800 + 320 - 76, 0, 152, 32));
        // The open card lies whole on the narrow monitor.
        QVERIFY(m_app.call(QStringLiteral("Open"), {QString()}));
        QTRY_COMPARE(barGeometry(), QRect(800 + 320 - 350, 0, 700, 462));
        QVERIFY(m_app.call(QStringLiteral("Close")));
        QTRY_COMPARE(barGeometry().size(), QSize(152, 32));

        // Unplugged: back on the primary, and status says why; plugged in again: back there.
        QVERIFY(xrandr({QStringLiteral("--delmonitor"), QStringLiteral("RIGHT")}));
        QTRY_COMPARE(barGeometry(), QRect(400 - 76, 0, 152, 32));
        QVERIFY(property("ScreenProblem").toString().contains(QStringLiteral("RIGHT")));
        QVERIFY(m_app.ctl({QStringLiteral("status")}).out.contains("no screen named \"RIGHT\""));
        QVERIFY(xrandr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("640/169x480/127+800+0"),
                        QStringLiteral("none")}));
        QTRY_COMPARE(barGeometry(), QRect(800 + 320 - 76, 0, 152, 32));

        // Monitors coming and going ten times a second, one without an area among them (where the
        // server takes one).
        for (int i = 0; i < 10; ++i) {
            xrandr({QStringLiteral("--setmonitor"), QStringLiteral("EMPTY"), QStringLiteral("0/0x0/0+0+0"), QStringLiteral("none")});
            xrandr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("640/169x480/127+800+0"),
                    QStringLiteral("none")});
            xrandr({QStringLiteral("--delmonitor"), i % 2 ? QStringLiteral("EMPTY") : QStringLiteral("RIGHT")});
            QTest::qWait(100);
        }
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("EMPTY")});
        xrandr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), QStringLiteral("640/169x480/127+800+0"),
                QStringLiteral("none")}); // the last round may have left it there
        QTRY_COMPARE(barGeometry(), QRect(800 + 320 - 76, 0, 152, 32));
        QCOMPARE(m_app.nameOwner(), m_app.process().processId());

        QVERIFY(setScreen(QStringLiteral("primary")));
        QTRY_COMPARE(barGeometry(), QRect(400 - 76, 0, 152, 32));
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("RIGHT")});
        xrandr({QStringLiteral("--delmonitor"), QStringLiteral("LEFT")});
    }

    void cleanupTestCase() { m_app.stop(); }
};

TAVELIN_TEST_MAIN(ScreensTest)
#include "tst_screens.moc"
