// Discovery as Linux toolkits build their trees, on a real desktop: a 48-pixel xfce4-panel
// with its launcher, tray and show-desktop button, a GTK 3 tool bar and a GTK 4 strip at the
// top of the screen, and a tray application. This process plays the app: it runs the menu bar
// overflow on that desktop and owns a tray icon of its own.
#include "FakePlatform.h"
#include "TestMain.h"
#include "TopPanelDesktop.h"
#include "overflow/MenuOverflow.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxScreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

constexpr int PanelHeight = 48;
const QString ClockTitle = QStringLiteral("Clock");

TopPanelDesktop &desktop()
{
    static TopPanelDesktop instance;
    return instance;
}

// A test application's output, line by line.
// Generous: a toolkit's first start on a fresh machine builds its caches first.
bool waitForLine(QProcess *process, QStringList &lines, const QString &wanted, int timeoutMs = 60000)
{
    return QTest::qWaitFor(
        [&] {
            while (process->canReadLine())
                lines.append(QString::fromUtf8(process->readLine()).trimmed());
            return lines.contains(wanted);
        },
        timeoutMs);
}

struct TestApp
{
    QProcess *process = nullptr;
    QStringList lines;

    bool start(const QString &program, const QStringList &arguments)
    {
        process = desktop().launch(program, arguments);
        return process->waitForStarted() && waitForLine(process, lines, QStringLiteral("ready"));
    }
    bool saw(const QString &line) { return waitForLine(process, lines, line); }
};

} // namespace

class TopPanelDiscoveryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AtspiAccessibility> m_accessibility;
    std::unique_ptr<LinuxScreens> m_screens;
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<MenuOverflow> m_overflow;
    std::unique_ptr<QSystemTrayIcon> m_ownIcon;
    TestApp m_gtk3;
    TestApp m_gtk4;
    TestApp m_tray;

    QStringList titles() const
    {
        QStringList result;
        for (const OverflowItem &item : m_overflow->items())
            result.append(item.title);
        return result;
    }

    // A copy: the list of items is built anew on each call.
    std::optional<OverflowItem> item(const QString &title) const
    {
        for (const OverflowItem &candidate : m_overflow->items()) {
            if (candidate.title == title)
                return candidate;
        }
        return std::nullopt;
    }

    // Scans until every wanted control is listed (applications register with the
    // accessibility bus a moment after they appear).
    void scanUntilListed(const QStringList &wanted)
    {
        (void)QTest::qWaitFor(
            [&] {
                m_overflow->refresh();
                if (!QTest::qWaitFor([&] { return !m_overflow->isScanning(); }, 10000))
                    return false;
                const QStringList listed = titles();
                return std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString &title) { return listed.contains(title); });
            },
            30000);
    }

    QStringList visibleWindows(const QString &namePattern) const
    {
        const std::optional<QString> found = desktop().run(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern});
        return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    // The panel's windows on screen: the panel, and its menus and calendar while they are open.
    QStringList panelWindows() const
    {
        const std::optional<QString> found = desktop().run(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                        QStringLiteral("^xfce4-panel$")});
        return found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    }

    void press(const QString &title)
    {
        const std::optional<OverflowItem> control = item(title);
        QVERIFY2(control, qPrintable(title));
        m_overflow->activate(*control);
        m_platform->clock.advance(MenuOverflow::ActivationDelay);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString build = qEnvironmentVariable("TAVELIN_BUILD_DIR");
        const QString source = qEnvironmentVariable("TAVELIN_SOURCE_DIR");
        QVERIFY(m_gtk3.start(QStringLiteral("/usr/bin/python3"), {source + QStringLiteral("/tests/support/gtk3_toolbar_app.py"),
                                                                  QStringLiteral("600")}));
        QVERIFY(m_gtk4.start(QStringLiteral("/usr/bin/python3"), {source + QStringLiteral("/tests/support/gtk4_strip_app.py"),
                                                                  QStringLiteral("1060"), QStringLiteral("Play"),
                                                                  QStringLiteral("Stop")}));
        QVERIFY(m_tray.start(build + QStringLiteral("/tests/tray-item-app"), {QStringLiteral("Weather Tray")}));

        // This process's own tray icon, which is never listed.
        m_ownIcon = std::make_unique<QSystemTrayIcon>();
        QPixmap image(22, 22);
        image.fill(Qt::red);
        m_ownIcon->setIcon(QIcon(image));
        m_ownIcon->setToolTip(QStringLiteral("Own icon"));
        m_ownIcon->show();

        m_accessibility = std::make_unique<AtspiAccessibility>();
        QVERIFY(m_accessibility->isTrusted());
        m_screens = std::make_unique<LinuxScreens>();
        m_platform = std::make_unique<FakePlatform>();
        PlatformContext context = m_platform->context();
        context.screens = m_screens.get();
        context.accessibility = m_accessibility.get();
        m_overflow = std::make_unique<MenuOverflow>(context);
    }

    void cleanupTestCase()
    {
        m_overflow.reset();
        m_ownIcon.reset();
    }

    void listsControlsAsToolkitsNestThem()
    {
        const QStringList wanted{QStringLiteral("Marker Tool"), QStringLiteral("Applications"), ClockTitle,
                                 QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Play"), QStringLiteral("Stop"),
                                 QStringLiteral("Show Desktop"), QStringLiteral("Weather Tray")};
        scanUntilListed(wanted);
        // Names, not tooltips; in screen order, the tray's items after the placed controls;
        // nothing of this process.
        QCOMPARE(titles().join(u", "), wanted.join(u", "));

        const QList<OverflowItem> items = m_overflow->items();
        QCOMPARE(items.at(0).x, 0.0);                       // the launcher, four levels down
        QVERIFY(items.at(1).x >= PanelHeight && items.at(2).x > items.at(1).x); // the menu and the clock beside it
        QCOMPARE(items.at(7).x, 1440.0 - PanelHeight);      // show desktop, at the panel's right end
        QVERIFY2(items.at(3).x >= 600 && items.at(4).x > items.at(3).x && items.at(4).x < 760,
                 qPrintable(QString::number(items.at(4).x))); // the GTK 3 tool bar's buttons
        // GTK 4 reports positions in its window: at their true place on the screen.
        QVERIFY2(items.at(5).x >= 1060 && items.at(6).x > items.at(5).x && items.at(6).x < 1060 + 200,
                 qPrintable(QString::number(items.at(5).x)));
        QCOMPARE(items.at(8).positionKnown, false);
        // Nothing asked of GTK 4 makes it complain.
        while (m_gtk4.process->canReadLine())
            m_gtk4.lines.append(QString::fromUtf8(m_gtk4.process->readLine()).trimmed());
        const QByteArray complaints = m_gtk4.process->readAllStandardError();
        QVERIFY2(!complaints.contains("WARNING"), complaints.constData());
    }

    void tavelinctlAgreesWithTheApp()
    {
        const std::optional<QString> output = desktop().run(
            qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelinctl"),
            {QStringLiteral("menubar"), QStringLiteral("--json")}, 30000);
        QVERIFY(output);
        const QJsonArray rows = QJsonDocument::fromJson(output->toUtf8()).array();
        QStringList listed;
        for (const QJsonValue &row : rows)
            listed.append(row.toObject().value(QStringLiteral("title")).toString());
        QCOMPARE(listed, titles());
        const QList<OverflowItem> items = m_overflow->items();
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const QJsonObject row = rows.at(index).toObject();
            QCOMPARE(row.value(QStringLiteral("id")).toString(), items.at(index).id);
            if (items.at(index).positionKnown)
                QCOMPARE(row.value(QStringLiteral("x")).toDouble(), items.at(index).x);
            else
                QVERIFY(row.value(QStringLiteral("x")).isNull());
        }
    }

    void pressingEachReachesIt()
    {
        press(QStringLiteral("Back"));
        QVERIFY(m_gtk3.saw(QStringLiteral("pressed Back")));
        press(QStringLiteral("Stop"));
        QVERIFY(m_gtk4.saw(QStringLiteral("pressed Stop")));
        press(QStringLiteral("Weather Tray"));
        QVERIFY(m_tray.saw(QStringLiteral("activated")));
        // The panel's launcher is left out: xfce4-panel 4.18 starts its program only on a
        // pointer button's release and ignores the accessible click, which it reports done.
        press(QStringLiteral("Show Desktop"));
        QTRY_VERIFY_WITH_TIMEOUT(desktop().run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")})
                                     .value_or(QString())
                                     .contains(QLatin1String("= 1")),
                                 10000);
        QCOMPARE(m_overflow->error(), std::nullopt);
    }

    // The panel's launcher, applications menu and clock act on the pointer's button and report
    // the accessible click done while ignoring it: they are clicked where they are, and only
    // while nothing covers them there.
    void panelControlsArePressedWithThePointer()
    {
        QFile::remove(desktop().launcherMark());
        scanUntilListed({QStringLiteral("Marker Tool"), QStringLiteral("Applications"), ClockTitle});

        QWidget cover;
        cover.setWindowTitle(QStringLiteral("Cover"));
        cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        cover.setGeometry(0, 0, 300, PanelHeight);
        cover.show();
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(QStringLiteral("^Cover$")).isEmpty(), 5000);
        press(QStringLiteral("Marker Tool"));
        QTRY_COMPARE_WITH_TIMEOUT(m_overflow->error(),
                                  std::optional(QStringLiteral("Could not open Marker Tool. Refresh controls or use its menu bar icon.")),
                                  5000);
        cover.hide();
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(QStringLiteral("^Cover$")).isEmpty(), 5000);
        QVERIFY2(!QFile::exists(desktop().launcherMark()), "a covered launcher was clicked");

        scanUntilListed({QStringLiteral("Marker Tool")}); // the user refreshes
        press(QStringLiteral("Marker Tool"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(desktop().launcherMark()), 10000);

        for (const QString &title : {QStringLiteral("Applications"), ClockTitle}) {
            const qsizetype before = panelWindows().size();
            press(title);
            // The panel reads every application's entry the first time its menu opens.
            QTRY_VERIFY2_WITH_TIMEOUT(panelWindows().size() > before, qPrintable(title), 30000);
            press(title); // and closed again, as a second click does
            QTRY_COMPARE_WITH_TIMEOUT(panelWindows().size(), before, 30000);
        }
        QCOMPARE(m_overflow->error(), std::nullopt);
    }

    void trayItemThatLeftBeforeThePress()
    {
        const std::optional<OverflowItem> weather = item(QStringLiteral("Weather Tray"));
        QVERIFY(weather);
        const OverflowItem gone = *weather;
        m_tray.process->kill();
        QVERIFY(m_tray.process->waitForFinished(5000));
        QElapsedTimer clock;
        clock.start();
        m_overflow->activate(gone);
        m_platform->clock.advance(MenuOverflow::ActivationDelay);
        QTRY_COMPARE_WITH_TIMEOUT(m_overflow->error(),
                                  std::optional(QStringLiteral("Could not open Weather Tray. Refresh controls or use its menu bar icon.")),
                                  5000);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }
};

namespace {

int runTopPanelDiscoveryTest(int argc, char *argv[])
{
    // The whole test runs on the private desktop, this process included.
    if (!desktop().start(PanelHeight)) {
        std::fprintf(stderr, "cannot start the desktop: %s\n", qPrintable(desktop().error()));
        return 1;
    }
    desktop().useInThisProcess();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tst_toppaneldiscovery"));
    TopPanelDiscoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

TAVELIN_TEST_RUNNER(runTopPanelDiscoveryTest)

#include "tst_toppaneldiscovery.moc"
