/*
 * Exercises the menu-bar overflow controller against fake platform, screen, status-bar and
 * accessibility services, driving time with a fake clock instead of waiting. Each test builds a
 * Fixture that creates a MenuOverflow over those fakes, scans fake applications for controls, and
 * then checks when the divider hides the group by stretching to 10000 points or shows it at 22.
 * Scans run in the background and can be held by the accessibility gate, so tests can observe a
 * scan in flight, duplicate refreshes and late results. Tests also cover permission changes, the
 * monitor's lifetime, the status text and activating a control by its accessibility actions.
 */
#include "AccessibleFakes.h"
#include "Barriers.h"
#include "FakePlatform.h"
#include "FakeStatusBar.h"
#include "TestMain.h"
#include "overflow/MenuOverflow.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Role given to every fake control, and so to every control the scans report.
const QString Button = QStringLiteral("AXButton");
// The expanded panel spans 410..1030 on a 1440-point screen; the divider's left edge is at 900.
constexpr double LeftEdge = 410;
// A control hides only when its span overlaps LeftEdge..DividerX: 390..414 crosses 410 and hides,
// 386..410 only touches it, and 950 lies right of the divider even though the panel reaches 1030.
constexpr double DividerX = 900;

// A controller on fakes: one screen 1440 wide, a divider whose button sits at DividerX,
// and an application with controls at the given x positions (24 points wide).
struct Fixture
{
    // With the defaults, 500 lies under the panel and left of the divider, and 1200 lies right of
    // it, so a scan finds two controls and one of them is in the group.
    explicit Fixture(const QList<double> &positions = {500, 1200})
    {
        AccessibleElementList controls;
        for (double x : positions) {
            auto control = FakeElement::control(Button, QRectF(x, 0, 24, 22));
            // The title feeds the activation error message, for example "Could not open Control at
            // 500".
            control->set(AccessibleNames::Title, QStringLiteral("Control at %1").arg(x));
            controls.append(control);
        }
        // All controls belong to one fake application with process id 4242, so every item id
        // starts with "4242-".
        accessibility.apps = {fakeApplication(4242, controls)};
        // The divider created next takes this frame, which places its button at DividerX.
        statusBar.nextFrame = QRectF(DividerX, 0, 22, 22);
        PlatformContext context = platform.context();
        context.screens = &screens;
        context.statusBar = &statusBar;
        context.accessibility = &accessibility;
        // The controller is built only after every fake is wired into the context, so it sees
        // these fakes from the start.
        overflow = std::make_unique<MenuOverflow>(context);
    }

    // The gate is opened before the controller goes away, so a scan still held at the gate is
    // released first.
    ~Fixture()
    {
        accessibility.openGate();
        overflow.reset();
    }

    // Every delay and monitor tick in these tests runs on this fake clock, so timing is exact
    // rather than waited for.
    void advance(double seconds) { platform.clock.advance(seconds); }

    // Refreshes and waits for the scan to come back.
    bool scan()
    {
        overflow->refresh();
        // qWaitFor gives false if the scan does not finish in time, and callers wrap this in
        // QVERIFY.
        return QTest::qWaitFor([this] { return !overflow->isScanning(); });
    }

    // Auto on, controls found and the grace period over.
    bool autoOn()
    {
        // Enabling Auto starts a scan only after RescanDelay, so the clock is advanced before
        // waiting.
        overflow->setEnabled(true);
        advance(MenuOverflow::RescanDelay);
        // Waiting also for a non-empty list keeps a test from going on with an empty scan.
        const bool scanned = QTest::qWaitFor([this] { return !overflow->isScanning() && !overflow->items().isEmpty(); });
        // Until AutoGracePeriod has passed after Auto comes on, updateHidden will not hide the
        // group.
        advance(MenuOverflow::AutoGracePeriod);
        return scanned;
    }

    void expand(bool on = true)
    {
        overflow->setExpanded(on);
        // The left edge must be set before updateHidden, which compares controls against it.
        overflow->setLeftEdge(LeftEdge);
        // Collapsing also clears a forced hide from hideGroup, so the group comes back.
        if (!on)
            overflow->setForcedHidden(false);
        overflow->updateHidden();
    }

    // Zero when no divider exists, as after shutdown.
    double dividerLength() const { return statusBar.last ? statusBar.last->length() : 0; }

    FakePlatform platform;
    FakeScreens screens;
    FakeStatusBar statusBar;
    FakeAccessibility accessibility;
    std::unique_ptr<MenuOverflow> overflow;
};

} // namespace

class TestMenuOverflow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepareCreatesOneHiddenDivider()
    {
        // Calling prepare twice must not create a second status item.
        Fixture f;
        f.overflow->prepare();
        f.overflow->prepare();
        QCOMPARE(f.statusBar.created, 1);
        FakeStatusItem *divider = f.statusBar.last;
        QCOMPARE(divider->autosaveName(), QStringLiteral("TavelinOverflowDivider"));
        QCOMPARE(divider->symbol, QStringLiteral("chevron.left"));
        QCOMPARE(divider->accessibilityDescription, QStringLiteral("Tavelin overflow divider"));
        QCOMPARE(divider->toolTip, QStringLiteral("Drag icons to the left of this divider. Click to reveal the group."));
        QCOMPARE(divider->length(), 22.0);
        QVERIFY(!divider->isVisible());
        QVERIFY(!divider->everShown); // never a stray icon in the tray, not even for a moment

        f.overflow->shutdown();
        QVERIFY(!f.statusBar.last);

        // A tray whose items keep their width cannot hide anything, and the divider says so.
        f.statusBar.resizable = false;
        f.overflow->prepare();
        QCOMPARE(f.statusBar.last->toolTip, QStringLiteral("Hiding panel icons is not available on this desktop"));
    }

    // Traces the timings: no scan at 0.29 s, a scan at 0.30 s, then hiding is held off for a
    // further 0.2 s.
    void autoOnRescansAndWaitsHalfASecond()
    {
        Fixture f;
        f.expand();
        f.overflow->setEnabled(true);
        QVERIFY(f.statusBar.last->isVisible());
        f.advance(0.29);
        QCOMPARE(f.accessibility.scans.load(), 0);
        f.advance(0.01);
        QVERIFY(f.overflow->isScanning());
        QVERIFY(QTest::qWaitFor([&] { return !f.overflow->isScanning(); }));
        QCOMPARE(f.accessibility.scans.load(), 1);
        QCOMPARE(f.overflow->items().size(), 2);

        // The control at 500 lies under the expanded panel, but Auto has just come on.
        f.overflow->updateHidden();
        QVERIFY(!f.overflow->hidden());
        f.advance(0.19);
        f.overflow->updateHidden();
        QVERIFY(!f.overflow->hidden());
        f.advance(0.01);
        f.overflow->updateHidden();
        QVERIFY(f.overflow->hidden());
        // Hiding is done by stretching the divider to 10000 points, which pushes the group off
        // screen.
        QCOMPARE(f.dividerLength(), 10000.0);

        // Turning Auto off shows the group again, hides the divider, returns it to 22 points and
        // stops the monitor.
        f.overflow->setEnabled(false);
        QVERIFY(!f.overflow->hidden());
        QVERIFY(!f.statusBar.last->isVisible());
        QCOMPARE(f.dividerLength(), 22.0);
        QVERIFY(!f.overflow->isMonitoring());
    }

    void hidesOnlyOverTheExpandedPanel_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("hides");

        QTest::newRow("under the panel") << 500.0 << 24.0 << true << true;
        QTest::newRow("overlapping the left edge") << 390.0 << 24.0 << true << true;
        // 386 plus a width of 24 ends exactly at 410, which counts as no overlap.
        QTest::newRow("ending at the left edge") << 386.0 << 24.0 << true << false;
        QTest::newRow("left of the 620-point span") << 100.0 << 24.0 << true << false;
        // Under the panel but right of the divider means outside the group, so it stays.
        QTest::newRow("right of the divider, under the panel") << 950.0 << 24.0 << true << false;
        QTest::newRow("panel collapsed") << 500.0 << 24.0 << false << false;
    }

    void hidesOnlyOverTheExpandedPanel()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(bool, expanded);
        QFETCH(bool, hides);

        // The fixture starts with no controls and the single row control is swapped in before
        // autoOn scans.
        Fixture f(QList<double>{});
        auto control = FakeElement::control(Button, QRectF(x, 0, width, 22));
        f.accessibility.apps = {fakeApplication(4242, {control})};
        QVERIFY(f.autoOn());
        f.expand(expanded);
        QCOMPARE(f.overflow->hidden(), hides);
        QCOMPARE(f.dividerLength(), hides ? 10000.0 : 22.0);

        // Collapsing undoes any hide, whatever the row did.
        f.expand(false);
        QVERIFY(!f.overflow->hidden());
        QCOMPARE(f.dividerLength(), 22.0);
    }

    // A click on the divider shows the group for eight seconds: still shown at 7.9 s, hidden again
    // at 8.0 s once updateHidden runs.
    void dividerClickShowsTheGroupForEightSeconds()
    {
        Fixture f;
        QVERIFY(f.autoOn());
        f.expand();
        QVERIFY(f.overflow->hidden());

        f.statusBar.last->click();
        QVERIFY(!f.overflow->hidden());
        QCOMPARE(f.dividerLength(), 22.0);
        f.advance(7.9);
        f.overflow->updateHidden();
        QVERIFY(!f.overflow->hidden());
        f.advance(0.1);
        f.overflow->updateHidden();
        QVERIFY(f.overflow->hidden());
    }

    void hideGroupRefusals_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<double>("controlX");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QString>("error");

        const QString autoMessage = QStringLiteral(u"Turn on Auto, then drag icons to the left of the ‹ divider.");
        QTest::newRow("no permission") << false << true << 500.0 << true
                                       << QStringLiteral("Enable Tavelin in Accessibility first.");
        QTest::newRow("Auto off") << true << false << 500.0 << true << autoMessage;
        // The only control lies right of the divider, so the group is empty and the message
        // matches the Auto-off one.
        QTest::newRow("nothing left of the divider") << true << true << 1200.0 << true << autoMessage;
        // Auto is off here too, yet the resize message is given, so the resize check comes before
        // the Auto check.
        QTest::newRow("a tray that cannot resize") << true << false << 500.0 << false
                                                   << QStringLiteral("Hiding panel icons is not available on this desktop.");
    }

    void hideGroupRefusals()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, autoOn);
        QFETCH(double, controlX);
        QFETCH(bool, resizable);
        QFETCH(QString, error);

        Fixture f({controlX});
        f.statusBar.resizable = resizable;
        // prepare creates the divider before any scan or Auto change, as at launch.
        f.overflow->prepare(); // as at launch
        if (autoOn)
            QVERIFY(f.autoOn());
        else
            QVERIFY(f.scan());
        // Trust is withdrawn only after the scan, so the items are still listed when hideGroup
        // must refuse.
        f.accessibility.trusted = trusted;
        f.expand();
        f.overflow->hideGroup();
        QCOMPARE(f.overflow->error(), std::optional(error));
        QVERIFY(!f.overflow->hidden());
        // Only compares the length when a divider exists.
        if (f.statusBar.last)
            QCOMPARE(f.dividerLength(), 22.0);
    }

    // The control at 200 is left of the divider but left of the panel's 410 edge too, so only an
    // explicit hideGroup hides it.
    void hideGroupWhileCollapsedLastsUntilTheNextUpdate()
    {
        // The control is in the group but outside the expanded panel's span.
        Fixture f({200});
        QVERIFY(f.autoOn());
        f.expand(false);

        f.overflow->hideGroup();
        // While collapsed, hideGroup still hides at once and reports no error.
        QVERIFY(f.overflow->hidden());
        QCOMPARE(f.dividerLength(), 10000.0);
        QCOMPARE(f.overflow->error(), std::nullopt);
        f.advance(MenuOverflow::MonitorInterval); // the monitor's update finds the panel collapsed
        QVERIFY(!f.overflow->hidden());
        QCOMPARE(f.dividerLength(), 22.0);

        // While expanded the request holds even with the control outside the panel.
        f.expand();
        f.overflow->hideGroup();
        f.overflow->updateHidden();
        QVERIFY(f.overflow->hidden());
    }

    // Both ways of ending a scan's relevance are checked: losing permission and shutting down.
    void staleScansAreDiscarded_data()
    {
        QTest::addColumn<bool>("byShutdown");
        QTest::newRow("permission lost") << false;
        QTest::newRow("shut down") << true;
    }

    void staleScansAreDiscarded()
    {
        QFETCH(bool, byShutdown);
        Fixture f;
        // Closing the gate holds the scan in flight, so the discard happens before its result
        // arrives.
        f.accessibility.closeGate();
        f.overflow->refresh();
        QVERIFY(f.overflow->isScanning());
        if (byShutdown) {
            f.overflow->shutdown();
        } else {
            f.accessibility.trusted = false;
            f.overflow->syncPermission();
            // Losing permission ends the scanning state at once, without waiting for the held
            // scan.
            QVERIFY(!f.overflow->isScanning());
        }
        // The spy is attached only now, so it counts just the late result.
        QSignalSpy itemsChanged(f.overflow.get(), &MenuOverflow::itemsChanged);
        f.accessibility.openGate();
        QVERIFY(Testing::finishBackgroundWork()); // the result arrives and is dropped
        // The scan did run once, but its result changed nothing.
        QCOMPARE(f.accessibility.scans.load(), 1);
        QCOMPARE(itemsChanged.size(), 0);
        QVERIFY(f.overflow->items().isEmpty());
    }

    void twoRefreshesRunOneScan()
    {
        Fixture f;
        // The first refresh is held at the gate, so the second arrives while it is still scanning.
        f.accessibility.closeGate();
        f.overflow->refresh();
        f.overflow->refresh();
        f.accessibility.openGate();
        QVERIFY(QTest::qWaitFor([&] { return !f.overflow->isScanning(); }));
        // The second refresh started no scan of its own.
        QCOMPARE(f.accessibility.scans.load(), 1);
        QCOMPARE(f.overflow->items().size(), 2);
    }

    // A refresh while hidden first shows the group and postpones the scan by RescanDelay.
    void refreshWhileHiddenShowsFirst()
    {
        Fixture f;
        QVERIFY(f.autoOn());
        f.expand();
        QVERIFY(f.overflow->hidden());
        // Taken after autoOn, whose scan is already counted.
        const int scans = f.accessibility.scans;

        f.overflow->refresh();
        QVERIFY(!f.overflow->hidden());
        QVERIFY(!f.overflow->isScanning());
        f.advance(MenuOverflow::RescanDelay);
        QVERIFY(QTest::qWaitFor([&] { return f.accessibility.scans == scans + 1 && !f.overflow->isScanning(); }));
    }

    void ownProcessIsNeverListed()
    {
        Fixture f;
        // A process whose id is this test's own is added with a control at 600, which lies in the
        // group.
        f.accessibility.apps.append(fakeApplication(QCoreApplication::applicationPid(),
                                                    {FakeElement::control(Button, QRectF(600, 0, 24, 22))}));
        QVERIFY(f.scan());
        // Only the two 4242 controls are listed; the control from this process is dropped.
        QCOMPARE(f.overflow->items().size(), 2);
        for (const OverflowItem &item : f.overflow->items())
            QVERIFY(item.id.startsWith(QStringLiteral("4242-")));
    }

    // The monitor runs while the view is visible, while Auto is on, and while an access request is
    // outstanding, and stops when none of these holds.
    void monitorRunsOnlyWhileNeeded()
    {
        Fixture f;
        QVERIFY(!f.overflow->isMonitoring());
        f.overflow->viewVisible = true;
        f.overflow->configureMonitor();
        QVERIFY(f.overflow->isMonitoring());
        f.overflow->viewVisible = false;
        f.overflow->configureMonitor();
        QVERIFY(!f.overflow->isMonitoring());

        f.overflow->setEnabled(true);
        QVERIFY(f.overflow->isMonitoring());
        f.overflow->setEnabled(false);
        QVERIFY(!f.overflow->isMonitoring());

        f.accessibility.trusted = false;
        f.overflow->syncPermission();
        f.overflow->requestAccess();
        // An access request made while untrusted starts the monitor even with Auto off and the
        // view hidden.
        QVERIFY(f.overflow->isMonitoring());

        // The page leaves while the request is outstanding: the monitor stays until the
        // grant, and the tick after it stops it.
        f.accessibility.trusted = true;
        f.advance(MenuOverflow::MonitorInterval);
        QVERIFY(!f.overflow->isMonitoring());
    }

    // While the view is visible the monitor rescans about five seconds after the last scan: not at
    // 3 s or at the 4.5 s tick, but at 6 s.
    void monitorRescansEveryFiveSeconds()
    {
        Fixture f;
        f.overflow->viewVisible = true;
        QVERIFY(f.scan());
        f.overflow->configureMonitor();
        f.advance(3);
        QCOMPARE(f.accessibility.scans.load(), 1);
        f.advance(1.5); // the tick at 4.5 s is still too early
        QCOMPARE(f.accessibility.scans.load(), 1);
        f.advance(1.5);
        QVERIFY(f.overflow->isScanning());
        // The scan runs in the background, so its count is polled.
        QTRY_COMPARE(f.accessibility.scans.load(), 2);
        QVERIFY(QTest::qWaitFor([&] { return !f.overflow->isScanning(); }));
    }

    void status_data()
    {
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QString>("status");

        QTest::newRow("no controls") << QList<double>{} << false << false << QStringLiteral("No accessible menu bar controls found");
        // With Auto off the status counts every found control, here 3.
        QTest::newRow("Auto off") << QList<double>{100, 500, 1200} << false << false << QStringLiteral(u"3 controls found · Auto is off");
        QTest::newRow("nothing in the group") << QList<double>{1000, 1200} << true << false << QStringLiteral(u"Move icons to the left of the ‹ divider");
        // Only the control at 500 is left of the divider, so the group holds one.
        QTest::newRow("one in the group") << QList<double>{500, 1200} << true << false << QStringLiteral("1 controls in your overflow group");
        // The controls at 100 and 500 are both in the group; hideGroup hides the one at 100 as
        // well, though it lies left of the panel.
        QTest::newRow("tucked away") << QList<double>{100, 500, 1200} << true << true << QStringLiteral("2 controls tucked away");
    }

    void status()
    {
        QFETCH(QList<double>, positions);
        QFETCH(bool, autoOn);
        QFETCH(bool, hide);
        QFETCH(QString, status);

        Fixture f(positions);
        // The grace period is never passed here, so only hideGroup can hide the group in these
        // rows.
        if (autoOn) {
            f.overflow->setEnabled(true);
            f.advance(MenuOverflow::RescanDelay);
            QVERIFY(QTest::qWaitFor([&] { return !f.overflow->isScanning(); }));
        } else {
            QVERIFY(f.scan());
        }
        if (hide) {
            f.expand();
            f.overflow->hideGroup();
        }
        QCOMPARE(f.overflow->status(), status);
    }

    void statusWhileScanningAndUntrusted()
    {
        Fixture f;
        f.accessibility.closeGate();
        f.overflow->refresh();
        // The status while the held scan runs.
        QCOMPARE(f.overflow->status(), QStringLiteral(u"Finding menu bar controls…"));
        f.accessibility.trusted = false;
        // Once untrusted, the permission message replaces the scanning one.
        f.overflow->syncPermission();
        QCOMPARE(f.overflow->status(), QStringLiteral("Accessibility access required"));
    }

    void revokingEmptiesTheListAndShowsTheGroup()
    {
        Fixture f;
        f.overflow->viewVisible = true;
        QVERIFY(f.autoOn());
        f.expand();
        QVERIFY(f.overflow->hidden());

        f.accessibility.trusted = false;
        // The next monitor tick notices the lost permission, empties the list and shows the group.
        f.advance(MenuOverflow::MonitorInterval);
        QVERIFY(!f.overflow->trusted());
        QVERIFY(f.overflow->items().isEmpty());
        QVERIFY(!f.overflow->hidden());
        QCOMPARE(f.dividerLength(), 22.0);
    }

    void grantWhileAskedClearsTheErrorAndScans()
    {
        Fixture f;
        f.accessibility.trusted = false;
        f.overflow->syncPermission();
        // Opening the settings is made to fail, which produces the error naming the gsettings
        // command.
        f.accessibility.settingsOpen = false;
        f.overflow->requestAccess();
        QCOMPARE(f.accessibility.prompts, 1);
        // The request both prompts and opens the accessibility settings address.
        QCOMPARE(f.accessibility.openedSettings, QList<QUrl>{MenuOverflow::accessibilityURL()});
        QCOMPARE(f.accessibility.openedSettings.constFirst(), QUrl(QStringLiteral("settings:accessibility")));
        QCOMPARE(f.overflow->error(),
                 std::optional(QStringLiteral(u"No accessibility settings found. Turn on assistive technologies in GNOME "
                                              u"or KDE Settings → Accessibility, or run: gsettings set "
                                              u"org.gnome.desktop.interface toolkit-accessibility true")));

        f.accessibility.trusted = true;
        // A monitor tick after the grant clears the error and starts a scan on its own.
        f.advance(MenuOverflow::MonitorInterval);
        QVERIFY(f.overflow->trusted());
        QCOMPARE(f.overflow->error(), std::nullopt);
        QVERIFY(f.overflow->isScanning());
        QVERIFY(QTest::qWaitFor([&] { return !f.overflow->isScanning(); }));
        QCOMPARE(f.overflow->items().size(), 2);
    }

    void requestWhileTrustedOpensSettingsWithoutPrompt()
    {
        Fixture f;
        // When already trusted a request only opens the settings: no prompt, no error and no
        // monitor.
        f.overflow->requestAccess();
        QCOMPARE(f.accessibility.prompts, 0);
        QCOMPARE(f.accessibility.openedSettings.size(), 1);
        QCOMPARE(f.overflow->error(), std::nullopt);
        QVERIFY(!f.overflow->isMonitoring());
    }

    void injectedOperationsReplaceThePlatform()
    {
        Fixture f;
        bool granted = false;
        int prompts = 0;
        QList<QUrl> opened;
        // The three injected functions stand in for the trust check, opening a URL and prompting.
        MenuOverflow overflow(f.platform.context(),
                              {[&] { return granted; },
                               [&](const QUrl &url) {
                                   opened.append(url);
                                   return true;
                               },
                               [&] { ++prompts; }});
        QVERIFY(!overflow.trusted());
        overflow.requestAccess();
        QCOMPARE(prompts, 1);
        QCOMPARE(opened.size(), 1);
        granted = true;
        overflow.syncPermission();
        QVERIFY(overflow.trusted());
        // The fake accessibility service is never prompted, so the injected prompt took its place.
        QCOMPARE(f.accessibility.prompts, 0);
    }

    void activationPressesAfterAQuarterSecond_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("performed");
        // When both actions exist AXPress is performed; AXShowMenu is used only if it is the sole
        // one.
        QTest::newRow("press preferred") << QStringList{QStringLiteral("AXShowMenu"), QStringLiteral("AXPress")} << QStringLiteral("AXPress");
        QTest::newRow("only AXShowMenu") << QStringList{QStringLiteral("AXShowMenu")} << QStringLiteral("AXShowMenu");
    }

    void activationPressesAfterAQuarterSecond()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, performed);

        Fixture f;
        QVERIFY(f.autoOn());
        f.expand();
        QVERIFY(f.overflow->hidden());
        // The first item is the control at 500, the one hidden under the panel.
        OverflowItem item = f.overflow->items().first();
        auto element = std::static_pointer_cast<FakeElement>(item.element);
        element->actions = actions;

        // Activation first shows the group, then performs the action only after 0.25 s: nothing at
        // 0.24 s, the action at 0.25 s.
        f.overflow->activate(item);
        QVERIFY(!f.overflow->hidden()); // shown first, so the control is back on screen
        f.advance(0.24);
        QVERIFY(element->performed().isEmpty());
        f.advance(0.01);
        QTRY_COMPARE(element->performed(), QStringList{performed});
        QCOMPARE(f.overflow->error(), std::nullopt);
    }

    void activationFailures()
    {
        Fixture f;
        QVERIFY(f.scan());
        OverflowItem item = f.overflow->items().first();
        auto element = std::static_pointer_cast<FakeElement>(item.element);
        element->performSucceeds = false; // its application has quit

        // No Auto is needed here; activation works on any scanned item.
        f.overflow->activate(item);
        f.advance(MenuOverflow::ActivationDelay);
        // The failure is reported only after ActivationDelay, when the action is tried.
        QTRY_COMPARE(f.overflow->error(),
                     std::optional(QStringLiteral("Could not open Control at 500. Refresh controls or use its menu bar icon.")));

        // Without trust, activation fails at once with its own message and performs nothing.
        f.accessibility.trusted = false;
        f.overflow->activate(item);
        QCOMPARE(f.overflow->error(), std::optional(QStringLiteral("Accessibility access is required to open this control.")));
        f.advance(1);
        // The one performed action is the earlier failed attempt; the untrusted call added none.
        QCOMPARE(element->performed().size(), 1);
    }
};

TAVELIN_TEST_GUILESS_MAIN(TestMenuOverflow)
#include "tst_menuoverflow.moc"
