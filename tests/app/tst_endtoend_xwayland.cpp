// The real app as it runs through XWayland in a Wayland session without layer-shell (GNOME), on
// the test session's X server: there the X server gives the compositor the whole window for
// clicks, whatever its input shape, and the pointer leaves our windows for native ones the X
// server knows nothing about. A window of the test stands in for such a native one: while the
// pointer is over it, the pointer's position still lies on the card, but the card has lost it.
#include "AppInstance.h"
#include "DesktopDriver.h"
#include "TestMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace Tavelin::Testing;

namespace {

const QRect CollapsedBar(644, 0, 152, 32);
// No transparent margin around the open card: 620 × 410, top centre.
const QRect OpenCard(410, 0, 620, 410);

// Puts the pointer there at once, as remote desktops and virtual machines' tablets do: the X
// server sees no device motion, only a new position.
bool warpPointer(int x, int y)
{
    return DesktopDriver::run(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(x), QString::number(y)})
        .has_value();
}

} // namespace

class XWaylandEndToEndTest : public QObject
{
    Q_OBJECT

private:
    AppInstance m_app;
    QString m_window;

    QRect panelGeometry() { return DesktopDriver::windowGeometry(m_window).value_or(QRect()); }
    bool expanded() { return m_app.property(QStringLiteral("Expanded")).toBool(); }

    void openByResting()
    {
        QVERIFY(warpPointer(720, 5));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), OpenCard, 5000);
        QVERIFY(warpPointer(720, 200)); // onto the card's body
    }

    // A top bar of the desktop over the card's top edge, with the pointer on it.
    void leaveUpwardsOnto(QWidget &topBar)
    {
        topBar.setGeometry(0, 0, 1440, 40);
        topBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&topBar));
        QVERIFY(warpPointer(720, 10));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A Wayland session's X server is Xwayland; nothing listens on this name, so the app
        // cannot talk Wayland itself and runs on X.
        qputenv("WAYLAND_DISPLAY", "tavelin-test-no-compositor");
        QVERIFY(warpPointer(100, 700));
        QVERIFY(m_app.start());
        QTRY_COMPARE_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size(), 1, 15000);
        m_window = DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).first();
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
    }

    void cleanupTestCase()
    {
        m_app.stop();
        qunsetenv("WAYLAND_DISPLAY");
    }

    void statusNamesTheTrayHost()
    {
        // The test session's bus has a StatusNotifierItem host; the X server no XEmbed tray.
        const AppInstance::Result status = m_app.ctl({QStringLiteral("status")});
        QCOMPARE(status.exitCode, 0);
        QVERIFY2(status.out.contains("\ntray: StatusNotifierItem host\n"), status.out.constData());
    }

    void aPointerWithOnlyAbsoluteMotionOpensTheCardNoLargerThanItsOutline() { openByResting(); }

    void leavingForAWindowOnTopClosesTheCard()
    {
        QWidget topBar(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        leaveUpwardsOnto(topBar);
        // 0.4 s to close, then 0.6 s to shrink.
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
        QCOMPARE(expanded(), false);
    }

    void closeSticksWhileThePointerIsAwayOverTheBar()
    {
        QVERIFY(warpPointer(100, 700));
        openByResting();
        QWidget topBar(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        leaveUpwardsOnto(topBar);
        QVERIFY(m_app.call(QStringLiteral("Close")));
        // Reopened, the card would be open again 0.5 s later, before the window shrinks at 0.6 s.
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
        QCOMPARE(expanded(), false);
    }

    void leavingDownwardsClosesTheCard()
    {
        QVERIFY(warpPointer(100, 700));
        openByResting();
        QVERIFY(warpPointer(100, 700));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
    }

    // GNOME without the AppIndicator extension: a session bus with no tray host on it.
    void withoutATrayHostItRunsAndSaysSo()
    {
        m_app.stop();
        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();

        QTemporaryDir home;
        QProcessEnvironment environment = m_app.environment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(m_app.binDirectory() + QStringLiteral("/tavelin"), {});
        QVERIFY(app.waitForStarted());
        const auto ctl = [&](const QStringList &arguments) -> std::optional<QByteArray> {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(m_app.binDirectory() + QStringLiteral("/tavelinctl"), arguments);
            const bool finished = process.waitForFinished(15000);
            if (!finished || process.exitCode() != 0)
                return std::nullopt;
            return process.readAllStandardOutput();
        };

        QByteArray status;
        QTRY_VERIFY_WITH_TIMEOUT((status = ctl({QStringLiteral("status")}).value_or(QByteArray())).size() > 0, 15000);
        QVERIFY2(status.contains("\ntray: none (on GNOME, install and enable gnome-shell-extension-appindicator"),
                 status.constData());
        QVERIFY(ctl({QStringLiteral("status"), QStringLiteral("--json")}).value_or(QByteArray()).contains("\"tray\": \"none\""));

        // The card still opens and closes.
        QTRY_COMPARE_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size(), 1, 15000);
        m_window = DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).first();
        QVERIFY(ctl({QStringLiteral("open")}));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), OpenCard, 5000);
        QVERIFY(ctl({QStringLiteral("close")}));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), CollapsedBar, 5000);
        QCOMPARE(app.state(), QProcess::Running);

        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        bus.kill();
        bus.waitForFinished();
    }
};

TAVELIN_TEST_MAIN(XWaylandEndToEndTest)
#include "tst_endtoend_xwayland.moc"
