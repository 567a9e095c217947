// Discovery and activation against real applications on a private accessibility bus.
// Needs the test session (X display and session bus, scripts/session.sh).
#include "FakePlatform.h"
#include "StripApplication.h"
#include "TestMain.h"
#include "overflow/MenuOverflow.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/StatusNotifierTray.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace Tavelin;
using namespace Tavelin::Testing;

// Runs the overflow discovery and activation against live strip and tray processes over AT-SPI.
// One AtspiAccessibility serves every test, while each test gets its own FakePlatform and
// MenuOverflow.
class TestAtspiMenuBar : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase, so trust is asked for a single time; init hands its raw
    // pointer to each MenuOverflow, so it must outlive every overflow built here.
    std::unique_ptr<AtspiAccessibility> accessibility;
    // Replaced in each init; its clock is what the tests advance to let MenuOverflow's delayed
    // activation run.
    std::unique_ptr<FakePlatform> platform;
    // Put back to FakeScreens' default list in init, because one test clears it to leave no
    // screen.
    FakeScreens screens;
    // Reset in cleanup, before the next init replaces the platform and screens it was built from.
    std::unique_ptr<MenuOverflow> overflow;

    // Scans until the strip application's buttons are listed (it registers with the
    // accessibility bus a moment after it appears).
    QList<OverflowItem> itemsOf(const StripApplication &app, int expected)
    {
        // Item ids begin with the owning process id and a hyphen, so this prefix keeps only this
        // strip application's controls out of everything the scan finds.
        const QString prefix = QString::number(app.processId()) + QLatin1Char('-');
        QList<OverflowItem> found;
        (void)QTest::qWaitFor(
            [&] {
                // Each attempt starts a fresh scan and gives it up to 5 s to finish; a scan still
                // running counts as a failed attempt, and the outer wait retries for up to 15 s in
                // all.
                overflow->refresh();
                if (!QTest::qWaitFor([&] { return !overflow->isScanning(); }, 5000))
                    return false;
                // Cleared on each attempt so the count reflects only the latest scan, not items
                // gathered by earlier ones.
                found.clear();
                for (const OverflowItem &item : overflow->items()) {
                    if (item.id.startsWith(prefix))
                        found.append(item);
                }
                // At least `expected`, so extra matches still end the wait; callers compare the
                // exact size themselves.
                return found.size() >= expected;
            },
            15000);
        // The wait's result is discarded, so on time-out this returns whatever the last scan found
        // and the caller's size check reports the shortfall.
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without an X display or a session bus, every test in the class is skipped.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the test session: scripts/session.sh");
        accessibility = std::make_unique<AtspiAccessibility>();
        // Asks for trust, then polls isTrusted for up to 10 s; the tests below cannot list
        // anything without it.
        accessibility->promptForTrust();
        QTRY_VERIFY_WITH_TIMEOUT(accessibility->isTrusted(), 10000);
    }

    void init()
    {
        platform = std::make_unique<FakePlatform>();
        // Copies a fresh default list, undoing the clear made by
        // controlsPastTheXScreenAreReadOnDemand.
        screens.list = FakeScreens().list;
        // The context is a copy whose screens and accessibility are swapped for this test's own
        // before MenuOverflow is built.
        PlatformContext context = platform->context();
        context.screens = &screens;
        context.accessibility = accessibility.get();
        overflow = std::make_unique<MenuOverflow>(context);
        // trusted() reflects the AtspiAccessibility passed in the context, which initTestCase
        // already waited on.
        QVERIFY(overflow->trusted());
    }

    void cleanup() { overflow.reset(); }

    void discoversAndPressesStripButtons()
    {
        // With no names given the strip shows Alpha and Beta.
        StripApplication app;
        QVERIFY(app.start());
        const QList<OverflowItem> items = itemsOf(app, 2);
        QCOMPARE(items.size(), 2);
        for (const OverflowItem &item : items) {
            // frames maps each button title to the global frame the strip application printed; the
            // discovered x and width must match it exactly.
            QVERIFY2(app.frames.contains(item.title), qPrintable(item.title));
            const QRectF frame = app.frames.value(item.title);
            QCOMPARE(item.x, frame.x());
            QCOMPARE(item.width, frame.width());
        }
        // Items come sorted by x, so Alpha, laid out first, precedes Beta.
        QCOMPARE(items.at(0).title, QStringLiteral("Alpha"));
        QCOMPARE(items.at(1).title, QStringLiteral("Beta"));

        // Activation waits for ActivationDelay on the fake clock; advancing it by exactly that
        // amount runs the press.
        overflow->activate(items.at(1));
        platform->clock.advance(MenuOverflow::ActivationDelay);
        QVERIFY(app.waitForLine(QStringLiteral("pressed Beta")));
        // Only the chosen control is pressed.
        QVERIFY(!app.lines.contains(QStringLiteral("pressed Alpha")));
        QCOMPARE(overflow->error(), std::nullopt);

        // Once the application has quit, pressing its control fails and says so.
        app.stop();
        // The item still refers to the quit application's element, so the press cannot reach it.
        overflow->activate(items.at(0));
        platform->clock.advance(MenuOverflow::ActivationDelay);
        // Polled, since the error may be set only once the failed call returns.
        QTRY_COMPARE(overflow->error(),
                     std::optional(QStringLiteral("Could not open Alpha. Refresh controls or use its menu bar icon.")));
    }

    // With no screen the strip reaches 10000 points, past the edge of the X screen, so the
    // controls beyond that edge are read one by one when the walk asks for them.
    void controlsPastTheXScreenAreReadOnDemand()
    {
        screens.list.clear();
        QStringList names;
        // 24 buttons make the strip 24 × 80 = 1920 points wide, more than the 1440 the next check
        // looks past.
        for (int index = 0; index < 24; ++index)
            names.append(QStringLiteral("C%1").arg(index));
        StripApplication app;
        QVERIFY(app.start(names));
        // Confirms that at least one button really lies beyond x 1440, so the on-demand reading is
        // exercised.
        QVERIFY(std::any_of(app.frames.cbegin(), app.frames.cend(), [](const QRectF &frame) { return frame.x() >= 1440; }));

        const QList<OverflowItem> items = itemsOf(app, int(names.size()));
        QCOMPARE(items.size(), names.size());
        // Every control is listed, in layout order, at the x its application reported.
        for (qsizetype index = 0; index < items.size(); ++index) {
            QCOMPARE(items.at(index).title, names.at(index));
            QCOMPARE(items.at(index).x, app.frames.value(names.at(index)).x());
        }
    }

    void unresponsiveApplicationIsBounded()
    {
        StripApplication frozen;
        QVERIFY(frozen.start({QStringLiteral("Frozen")}));
        QCOMPARE(itemsOf(frozen, 1).size(), 1);
        // SIGSTOP freezes the process, so its bus calls go unanswered until they time out.
        frozen.signal(SIGSTOP);

        QElapsedTimer timer;
        timer.start();
        overflow->refresh();
        QVERIFY(QTest::qWaitFor([&] { return !overflow->isScanning(); }, 10000));
        // A few queries at most, each cut off after a tenth of a second.
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        // The frozen application's control is left out instead of being listed from stale data.
        for (const OverflowItem &item : overflow->items())
            QVERIFY(!item.id.startsWith(QString::number(frozen.processId()) + QLatin1Char('-')));
    }

    // The applications are asked side by side: one that stops answering costs the scan one
    // time-out, not one per question, and the others' controls are all listed, those at the
    // same x in the order the platform lists the applications.
    void silentApplicationHoldsUpNobody()
    {
        // Each strip starts at x 0, so First and Last share an x (checked below), as do One and
        // Two.
        StripApplication first, frozen, last;
        QVERIFY(first.start({QStringLiteral("First"), QStringLiteral("One")}));
        QVERIFY(frozen.start({QStringLiteral("Frozen"), QStringLiteral("Cold")}));
        QVERIFY(last.start({QStringLiteral("Last"), QStringLiteral("Two")}));
        for (const StripApplication *app : {&first, &frozen, &last})
            QCOMPARE(itemsOf(*app, 2).size(), 2);
        // Where the platform lists the two that keep answering.
        QList<qint64> listed;
        // Records the order in which the platform lists the two applications that keep answering;
        // the tie at equal x must follow it.
        for (const AccessibleApplication &application : accessibility->applications(QCoreApplication::applicationPid())) {
            if (application.processId == first.processId() || application.processId == last.processId())
                listed.append(application.processId);
        }
        // Both must be listed, or the order checks below would have nothing to compare against.
        QCOMPARE(listed.size(), 2);
        frozen.signal(SIGSTOP);

        QElapsedTimer timer;
        timer.start();
        overflow->refresh();
        QVERIFY(QTest::qWaitFor([&] { return !overflow->isScanning(); }, 10000));
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        // Resumed after timing, so the process can quit normally when its StripApplication is
        // destroyed.
        frozen.signal(SIGCONT);

        QStringList titles;
        for (const OverflowItem &item : overflow->items()) {
            QVERIFY(!item.id.startsWith(QString::number(frozen.processId()) + QLatin1Char('-')));
            titles.append(item.title);
        }
        // The expected order of each same-x pair follows whichever of the two applications the
        // platform listed first.
        const QStringList leading = listed.first() == first.processId() ? QStringList{QStringLiteral("First"), QStringLiteral("Last")}
                                                                        : QStringList{QStringLiteral("Last"), QStringLiteral("First")};
        const QStringList trailing = listed.first() == first.processId() ? QStringList{QStringLiteral("One"), QStringLiteral("Two")}
                                                                         : QStringList{QStringLiteral("Two"), QStringLiteral("One")};
        QCOMPARE(first.frames.value(QStringLiteral("First")).x(), last.frames.value(QStringLiteral("Last")).x());
        // Requires both titles to be present and the first to come earlier; a missing second title
        // gives -1, which also fails.
        const auto inOrder = [&titles](const QStringList &pair) {
            return titles.indexOf(pair.at(0)) >= 0 && titles.indexOf(pair.at(0)) < titles.indexOf(pair.at(1));
        };
        QVERIFY2(inOrder(leading), qPrintable(titles.join(u',')));
        QVERIFY2(inOrder(trailing), qPrintable(titles.join(u',')));
    }

    void trayItemsOfTheSession()
    {
        QProcess tray;
        // tray-item-app is started from this test binary's directory, with its title as the
        // argument.
        tray.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tray-item-app"), {QStringLiteral("Weather Tray")});
        QVERIFY(tray.waitForStarted());
        QStringList lines;
        // Collects the tray process's stdout lines and waits up to 10 s for the wanted one; lines
        // accumulate across calls.
        const auto saw = [&](const QString &wanted) {
            return QTest::qWaitFor(
                [&] {
                    while (tray.canReadLine())
                        lines.append(QString::fromUtf8(tray.readLine()).trimmed());
                    return lines.contains(wanted);
                },
                10000);
        };
        QVERIFY(saw(QStringLiteral("ready")));
        // Rereads the session tray on each call and picks the item whose process id is the tray
        // application's.
        const auto weather = [&]() -> std::optional<AccessibleTrayItem> {
            for (const AccessibleTrayItem &item : accessibility->trayItems().items) {
                if (item.processId == tray.processId())
                    return item;
            }
            return std::nullopt;
        };
        std::optional<AccessibleTrayItem> item;
        // Retried until the item has registered with the tray.
        QTRY_VERIFY((item = weather()).has_value());
        QCOMPARE(item->title, QStringLiteral("Weather Tray"));
        // For this item the key equals the title it was started with.
        QCOMPARE(item->key, QStringLiteral("Weather Tray"));
        QVERIFY(!item->icon.isNull());
        // The press and show-menu actions reach the application, which answers with "activated"
        // and "context".
        QVERIFY(item->element->performAction(AccessibleNames::PressAction));
        QVERIFY(saw(QStringLiteral("activated")));
        QVERIFY(item->element->performAction(AccessibleNames::ShowMenuAction));
        QVERIFY(saw(QStringLiteral("context")));

        // An item that stops answering is left out after its time-out.
        ::kill(pid_t(tray.processId()), SIGSTOP);
        // Times how long trayItems takes to give up on the stopped process: under 2 s.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!weather());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        ::kill(pid_t(tray.processId()), SIGCONT);
        // Killed only after SIGCONT, so the process is not left stopped.
        tray.kill();
        tray.waitForFinished();
    }

    void trayWithoutAWatcher()
    {
        // A bus where no tray runs: nothing, at once.
        QProcess bus;
        // A private session bus with no tray watcher; --print-address=1 writes its address to
        // stdout.
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        // Waits until the address line has arrived before reading it.
        QTRY_VERIFY(bus.canReadLine());
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        {
            // The named connection lets it be closed by name once the QDBusConnection copy has
            // gone out of scope.
            const QDBusConnection connection = QDBusConnection::connectToBus(address, QStringLiteral("no-tray"));
            QVERIFY(connection.isConnected());
            QElapsedTimer clock;
            clock.start();
            // With no watcher on the bus, read returns host process id 0 and no items, in under a
            // second.
            const AccessibleTray tray = StatusNotifierTray(connection).read();
            QCOMPARE(tray.hostProcessId, 0);
            QVERIFY(tray.items.isEmpty());
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        }
        // Disconnected after the inner scope ends, then the private bus daemon is stopped.
        QDBusConnection::disconnectFromBus(QStringLiteral("no-tray"));
        bus.kill();
        bus.waitForFinished();
    }
};

TAVELIN_TEST_GUILESS_MAIN(TestAtspiMenuBar)
#include "tst_atspimenubar.moc"
