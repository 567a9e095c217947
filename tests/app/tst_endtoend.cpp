// Launches the real app on the test session's virtual screen and uses it as a person would:
// through the tray menu, the pointer and clicks.
#include "DesktopDriver.h"
#include "TestMain.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Tavelin::Testing;

namespace {

// A window under the panel that records the clicks that reach it.
class Underlay : public QWidget
{
public:
    Underlay() { setWindowFlags(Qt::FramelessWindowHint); }
    QList<QPoint> clicks;

protected:
    void mousePressEvent(QMouseEvent *event) override { clicks.append(event->globalPosition().toPoint()); }
};

QString gdbusCall(const QStringList &arguments)
{
    return DesktopDriver::run(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session")} + arguments)
        .value_or(QString());
}

} // namespace

class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QProcess m_app;
    QString m_window;
    QString m_trayService;

    QRect panelGeometry() { return DesktopDriver::windowGeometry(m_window).value_or(QRect()); }

    QString appTrayService()
    {
        const QString items = gdbusCall({QStringLiteral("-d"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                         QStringLiteral("-o"), QStringLiteral("/StatusNotifierWatcher"), QStringLiteral("-m"),
                                         QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                         QStringLiteral("org.kde.StatusNotifierWatcher"),
                                         QStringLiteral("RegisteredStatusNotifierItems")});
        QRegularExpressionMatchIterator names = QRegularExpression(QStringLiteral("'([^'/]+)[^']*'")).globalMatch(items);
        while (names.hasNext()) {
            const QString service = names.next().captured(1);
            const QString pid = gdbusCall({QStringLiteral("-d"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("-o"),
                                           QStringLiteral("/"), QStringLiteral("-m"),
                                           QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"), service});
            if (pid.contains(QStringLiteral("uint32 %1,").arg(m_app.processId())))
                return service;
        }
        return {};
    }

    QString trayMenuLayout()
    {
        const QString menuPath = gdbusCall({QStringLiteral("-d"), m_trayService, QStringLiteral("-o"),
                                            QStringLiteral("/StatusNotifierItem"), QStringLiteral("-m"),
                                            QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                            QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
        const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("objectpath '([^']+)'")).match(menuPath);
        if (!path.hasMatch())
            return {};
        m_menuPath = path.captured(1);
        return gdbusCall({QStringLiteral("-d"), m_trayService, QStringLiteral("-o"), m_menuPath, QStringLiteral("-m"),
                          QStringLiteral("com.canonical.dbusmenu.GetLayout"), QStringLiteral("--"), QStringLiteral("0"), QStringLiteral("-1"),
                          QStringLiteral("[]")});
    }
    QString m_menuPath;
    QStringList m_registeredItems;

private Q_SLOTS:
    void onItemRegistered(const QString &item) { m_registeredItems.append(item); }

    void initTestCase()
    {
        // Every tray item the app registers with the test session's tray host, from the start.
        QVERIFY(QDBusConnection::sessionBus().connect(
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("StatusNotifierItemRegistered"), this,
            SLOT(onItemRegistered(QString))));

        const QString binary = qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin");
        QVERIFY2(QFile::exists(binary), qPrintable(binary));
        QVERIFY(DesktopDriver::movePointer(100, 700));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("CODEX_HOME"), m_home.filePath(QStringLiteral("codex")));
        m_app.setProcessEnvironment(environment);
        m_app.start(binary, {});
        QVERIFY(m_app.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size() == 1, 15000);
        m_window = DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).first();
    }

    void cleanupTestCase()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    void barSitsAtTheTopCentre()
    {
        // Xvfb has no top panel: the bar is 152 × 32 and centred on the 1440-point screen.
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(644, 0, 152, 32), 5000);
    }

    void trayItemOffersOpenAndQuit()
    {
        // Qt registers its tray item under its unique bus name: find the one the app owns.
        QTRY_VERIFY_WITH_TIMEOUT(!(m_trayService = appTrayService()).isEmpty(), 10000);

        QString layout;
        QTRY_VERIFY_WITH_TIMEOUT(!(layout = trayMenuLayout()).isEmpty(), 5000);
        const qsizetype open = layout.indexOf(QStringLiteral("'Open Tavelin'"));
        const qsizetype separator = layout.indexOf(QStringLiteral("'separator'"));
        const qsizetype quit = layout.indexOf(QStringLiteral("'Quit Tavelin'"));
        QVERIFY2(open >= 0 && separator > open && quit > separator, qPrintable(layout));
    }

    void activatingTheTrayItemOpensTheCard()
    {
        // What a tray host sends for a left click on the item.
        gdbusCall({QStringLiteral("-d"), m_trayService, QStringLiteral("-o"), QStringLiteral("/StatusNotifierItem"),
                   QStringLiteral("-m"), QStringLiteral("org.kde.StatusNotifierItem.Activate"), QStringLiteral("0"),
                   QStringLiteral("0")});
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(370, 0, 700, 462), 5000);
        // Opened on request, it stays until the pointer has been in it and left.
        QVERIFY(DesktopDriver::movePointer(720, 100));
        QTest::qWait(300); // a few pointer polls inside
        QVERIFY(DesktopDriver::movePointer(100, 700));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(644, 0, 152, 32), 5000);
    }

    void oneTrayItemWhileAutoIsOff()
    {
        // The overflow divider is registered only once it is to be shown.
        QTest::qWait(1500);
        QCOMPARE(m_registeredItems.size(), 1);
        QVERIFY2(m_registeredItems.first().startsWith(m_trayService), qPrintable(m_registeredItems.join(u' ')));
    }

    void trayHostShowingTheMenuLeavesHoveringWorking()
    {
        // A host that draws the menu itself says "about to show" and never "closed".
        gdbusCall({QStringLiteral("-d"), m_trayService, QStringLiteral("-o"), m_menuPath, QStringLiteral("-m"),
                   QStringLiteral("com.canonical.dbusmenu.AboutToShow"), QStringLiteral("0")});
        gdbusCall({QStringLiteral("-d"), m_trayService, QStringLiteral("-o"), m_menuPath, QStringLiteral("-m"),
                   QStringLiteral("com.canonical.dbusmenu.Event"), QStringLiteral("--"), QStringLiteral("0"),
                   QStringLiteral("opened"), QStringLiteral("<0>"), QStringLiteral("0")});
        // The next test rests on the bar and expects the card to open.
    }

    void restingOnTheBarOpensTheCard()
    {
        QVERIFY(DesktopDriver::movePointer(720, 5));
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(370, 0, 700, 462), 5000);
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 400 && waited < 4000, qPrintable(QString::number(waited)));
    }

    void clicksOutsideTheCardReachTheWindowBeneath()
    {
        Underlay underlay;
        underlay.setGeometry(0, 0, 1440, 600);
        underlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&underlay));
        // The panel was mapped before the underlay: raise it back above, as the window manager would.
        DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), m_window});

        // Inside the panel's frame, in the margin beside the card.
        QVERIFY(DesktopDriver::click(380, 200));
        QTRY_COMPARE_WITH_TIMEOUT(underlay.clicks.size(), 1, 3000);
        QCOMPARE(underlay.clicks.first(), QPoint(380, 200));
        underlay.hide();
        // Back into the card, so it stays open until the pointer leaves it.
        QVERIFY(DesktopDriver::movePointer(720, 100));
        QTest::qWait(200);
        QCOMPARE(panelGeometry().size(), QSize(700, 462));
    }

    void leavingClosesAndShrinksLater()
    {
        // Timed from before the move: on a loaded machine the pointer tool itself may take as long
        // as both delays, so a look at a fixed moment after it says nothing.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(DesktopDriver::movePointer(720, 700));
        QTRY_COMPARE_WITH_TIMEOUT(panelGeometry(), QRect(644, 0, 152, 32), 5000);
        // 0.4 s before the card closes, then 0.6 s before the window shrinks.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    }

    void quitFromTheTrayMenuEndsTheApp()
    {
        const QString layout = trayMenuLayout();
        const QRegularExpressionMatch quit =
            QRegularExpression(QStringLiteral("\\((\\d+), \\{[^}]*'label': <'Quit Tavelin'>")).match(layout);
        QVERIFY2(quit.hasMatch(), qPrintable(layout));
        gdbusCall({QStringLiteral("-d"), m_trayService, QStringLiteral("-o"), m_menuPath, QStringLiteral("-m"),
                   QStringLiteral("com.canonical.dbusmenu.Event"), QStringLiteral("--"), quit.captured(1), QStringLiteral("clicked"),
                   QStringLiteral("<0>"), QStringLiteral("0")});
        QVERIFY(m_app.waitForFinished(10000));
        QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_app.exitCode(), 0);
    }
};

TAVELIN_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
