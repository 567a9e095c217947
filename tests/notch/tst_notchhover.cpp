#include "FakePlatform.h"
#include "core/Model.h"
#include "notch/NotchHoverState.h"
#include "notch/NotchPointerController.h"

#include <QTest>

#include <functional>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Screen 1440 × 900 with the primary at the origin: the collapsed hot area (152 × 32) spans
// x 644..796 and the top 32 points; the expanded card (620 × 410) spans x 410..1030.
// With `sleeps` the controller may stop polling while the pointer rests, and every move is
// reported the way the desktop reports it.
struct Rig
{
    explicit Rig(bool sleeps = false)
        : controller(&panel, &model, &screens, &interaction, &platform.clock, sleeps ? &motion : nullptr)
    {
        model.setCompactHeight(32);
        controller.start();
    }

    void pointAt(double x, double yFromTop) { moveTo(QPointF(x, 900 - yFromTop)); }
    void moveTo(QPointF pointer)
    {
        screens.pointer = pointer;
        motion.move();
    }

    FakePlatform platform;
    Model model{platform.context()};
    FakeScreens screens;
    FakePanelSurface panel;
    FakeInteractionMonitor interaction;
    FakePointerMotion motion;
    NotchPointerController controller;
};

} // namespace

// The hover behaviour, run once with the plain poll and once with the poll that sleeps while
// the pointer rests: both must behave the same.
class NotchHoverTest : public QObject
{
    Q_OBJECT
public:
    explicit NotchHoverTest(bool sleeps)
        : m_sleeps(sleeps)
    {
    }

private:
    const bool m_sleeps;

private Q_SLOTS:
    void hotAreaEdges_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("left edge") << false << QPointF(0, 10) << true;
        QTest::newRow("top edge") << false << QPointF(70, 0) << true;
        QTest::newRow("right edge") << false << QPointF(152, 10) << false;
        QTest::newRow("bottom edge") << false << QPointF(70, 32) << false;
        QTest::newRow("above the screen") << false << QPointF(70, -1) << false;
        QTest::newRow("card centre") << true << QPointF(310, 200) << true;
        QTest::newRow("card bottom-left corner") << true << QPointF(15, 409) << false;
        QTest::newRow("beside the card body") << true << QPointF(4, 200) << false;
    }

    void hotAreaEdges()
    {
        QFETCH(bool, expanded);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        const double width = expanded ? 620 : 152;
        const double height = expanded ? 410 : 32;
        QCOMPARE(NotchHoverState::contains(point, width, height, expanded), inside);
    }

    void restingOpensAfterTheDelay()
    {
        Rig rig(m_sleeps);
        rig.pointAt(720, 5);
        rig.platform.clock.advance(0.05); // first tick inside arms the clock
        QCOMPARE(rig.panel.ignoring, false);
        rig.platform.clock.advance(0.45);
        QCOMPARE(rig.model.expanded(), false);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.model.expanded(), true);
    }

    void passingOverDoesNotOpen()
    {
        Rig rig(m_sleeps);
        rig.pointAt(720, 5);
        rig.platform.clock.advance(0.4);
        rig.pointAt(720, 200);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.panel.ignoring, true);
        rig.pointAt(720, 5);
        rig.platform.clock.advance(0.4);
        QCOMPARE(rig.model.expanded(), false);
    }

    void closesOnlyAfterTheCardWasEntered()
    {
        Rig rig(m_sleeps);
        rig.model.setExpanded(true); // opened from elsewhere, pointer away
        rig.pointAt(100, 600);
        rig.platform.clock.advance(5);
        QCOMPARE(rig.model.expanded(), true);

        rig.pointAt(720, 100);
        rig.platform.clock.advance(0.1);
        rig.pointAt(100, 600);
        rig.platform.clock.advance(0.3);
        rig.pointAt(720, 100); // back within the delay
        rig.platform.clock.advance(0.1);
        rig.pointAt(100, 600);
        rig.platform.clock.advance(0.35);
        QCOMPARE(rig.model.expanded(), true);
        rig.platform.clock.advance(0.1);
        QCOMPARE(rig.model.expanded(), false);
    }

    void cornerOfTheCardCountsAsOutside()
    {
        Rig rig(m_sleeps);
        rig.model.setExpanded(true);
        rig.pointAt(720, 100);
        rig.platform.clock.advance(0.1);
        rig.pointAt(410 + 15, 409); // inside the rectangle, outside the rounded corner
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.panel.ignoring, true);
        rig.platform.clock.advance(0.4);
        QCOMPARE(rig.model.expanded(), false);
    }

    void menusAndModalWindowsPause()
    {
        for (const bool modal : {false, true}) {
            Rig rig(m_sleeps);
            rig.pointAt(720, 5);
            rig.platform.clock.advance(0.3);
            if (modal)
                rig.interaction.modal = true;
            else
                Q_EMIT rig.interaction.menuTrackingBegan();
            rig.platform.clock.advance(1);
            QCOMPARE(rig.model.expanded(), false);
            QCOMPARE(rig.panel.ignoring, true);

            if (modal)
                rig.interaction.modal = false;
            else
                Q_EMIT rig.interaction.menuTrackingEnded();
            rig.platform.clock.advance(0.45); // the delay counts from zero again
            QCOMPARE(rig.model.expanded(), false);
            rig.platform.clock.advance(0.1);
            QCOMPARE(rig.model.expanded(), true);
        }
    }

    void aMenuClosedBesideTheCardLeavesItOpen()
    {
        for (const bool modal : {false, true}) {
            Rig rig(m_sleeps);
            rig.model.setExpanded(true);
            rig.pointAt(720, 100); // in the card
            rig.platform.clock.advance(0.1);
            // A submenu beside the card: the pointer goes there, and the choice closes the menu.
            if (modal)
                rig.interaction.modal = true;
            else
                Q_EMIT rig.interaction.menuTrackingBegan();
            rig.pointAt(1200, 100);
            rig.platform.clock.advance(0.2);
            if (modal)
                rig.interaction.modal = false;
            else
                Q_EMIT rig.interaction.menuTrackingEnded();
            rig.platform.clock.advance(2);
            QCOMPARE(rig.model.expanded(), true);

            // Back in the card and out again: the close delay runs as usual.
            rig.pointAt(720, 100);
            rig.platform.clock.advance(0.1);
            rig.pointAt(1200, 100);
            rig.platform.clock.advance(0.45);
            QCOMPARE(rig.model.expanded(), false);
        }
    }

    void onlyTheScreenAtTheOriginCounts()
    {
        Rig rig(m_sleeps);
        rig.screens.list = {ScreenDescription{QRectF(1440, 0, 1440, 900), 0, std::nullopt, std::nullopt},
                            ScreenDescription{QRectF(0, 0, 1440, 900), 0, std::nullopt, std::nullopt}};
        rig.moveTo(QPointF(1440 + 720, 895));
        rig.platform.clock.advance(1);
        QCOMPARE(rig.model.expanded(), false);
        rig.moveTo(QPointF(720, 895));
        rig.platform.clock.advance(0.6);
        QCOMPARE(rig.model.expanded(), true);
    }

    void hotAreaHangsWhereTheBarIs_data()
    {
        // A 29-point top panel: without a camera width the bar hangs below it (y 29..58 from the
        // top) and the card from there; with one the bar covers the panel from the screen's top.
        QTest::addColumn<double>("cameraWidth");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<double>("yFromTop");
        QTest::addColumn<bool>("inside");
        QTest::newRow("on the visible bar") << 0.0 << false << 40.0 << true;
        QTest::newRow("bar's top edge") << 0.0 << false << 29.0 << true;
        QTest::newRow("middle of the panel above") << 0.0 << false << 14.0 << false;
        QTest::newRow("just below the bar") << 0.0 << false << 58.0 << false;
        QTest::newRow("lower part of the card") << 0.0 << true << 420.0 << true;
        QTest::newRow("panel above the card") << 0.0 << true << 14.0 << false;
        QTest::newRow("camera: over the panel") << 200.0 << false << 14.0 << true;
        QTest::newRow("camera: below the bar") << 200.0 << false << 40.0 << false;
    }

    void hotAreaHangsWhereTheBarIs()
    {
        QFETCH(double, cameraWidth);
        QFETCH(bool, expanded);
        QFETCH(double, yFromTop);
        QFETCH(bool, inside);
        Rig rig(m_sleeps);
        rig.screens.list.first().reservedTop = 29;
        rig.model.setNativeCameraWidth(cameraWidth);
        rig.model.setCompactHeight(29);
        rig.model.setExpanded(expanded);
        rig.pointAt(720, yFromTop);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.panel.ignoring, !inside);
    }

    void nothingHappensOnceThePanelIsGone()
    {
        FakePlatform platform;
        Model model(platform.context());
        FakeScreens screens;
        FakeInteractionMonitor interaction;
        auto *panel = new FakePanelSurface;
        NotchPointerController controller(panel, &model, &screens, &interaction, &platform.clock);
        controller.start();
        delete panel;
        screens.pointer = QPointF(720, 895);
        platform.clock.advance(1);
        QCOMPARE(model.expanded(), false);
    }

    void stopEndsPolling()
    {
        Rig rig(m_sleeps);
        rig.controller.stop();
        const int writes = rig.panel.writes;
        rig.pointAt(720, 5);
        rig.platform.clock.advance(1);
        QCOMPARE(rig.panel.writes, writes);
        QCOMPARE(rig.model.expanded(), false);
    }
};

// When the poll sleeps and what wakes it.
class NotchSleepTest : public QObject
{
    Q_OBJECT

    static void restAway(Rig &rig)
    {
        rig.pointAt(100, 600);
        rig.platform.clock.advance(1);
        QVERIFY(rig.controller.asleep());
    }

private Q_SLOTS:
    void restingAwayStopsThePollUntilThePointerMoves()
    {
        Rig rig(true);
        rig.pointAt(100, 600);
        rig.platform.clock.advance(0.05); // the first reading there
        rig.platform.clock.advance(NotchPointerController::RestBeforeSleep - 0.05);
        QVERIFY(!rig.controller.asleep());
        rig.platform.clock.advance(0.05);
        QVERIFY(rig.controller.asleep());
        QVERIFY(rig.motion.watching);

        const int writes = rig.panel.writes;
        rig.platform.clock.advance(5);
        QCOMPARE(rig.panel.writes, writes);

        rig.pointAt(720, 5); // the move itself is evaluated, not the next tick
        QCOMPARE(rig.panel.ignoring, false);
        QVERIFY(!rig.motion.watching);
        rig.platform.clock.advance(0.45);
        QCOMPARE(rig.model.expanded(), false);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.model.expanded(), true);
    }

    void eventsThatCouldChangeTheOutcomeWakeIt()
    {
        struct Case
        {
            const char *name;
            QPointF pointer; // where it rests, y from the top
            std::function<void(Rig &)> before;
            std::function<void(Rig &)> event;
            bool ignoring;
        };
        const auto nothing = [](Rig &) {};
        const QList<Case> cases = {
            {"bar grows under the pointer", {720, 40}, nothing, [](Rig &r) { r.model.setCompactHeight(50); }, false},
            {"screen change moves the bar under the pointer", {1440, 5}, nothing,
             [](Rig &r) {
                 r.screens.list = {ScreenDescription{QRectF(0, 0, 2880, 900), 0, std::nullopt, std::nullopt}};
                 Q_EMIT r.screens.screensChanged();
             },
             false},
            {"card opened from elsewhere around the pointer", {720, 100}, nothing,
             [](Rig &r) { r.model.setExpanded(true); }, false},
            {"card closed from elsewhere", {100, 600}, [](Rig &r) { r.model.setExpanded(true); },
             [](Rig &r) { r.model.setExpanded(false); }, true},
            {"menu opens", {100, 600}, nothing, [](Rig &r) { Q_EMIT r.interaction.menuTrackingBegan(); }, true},
            {"modal window appears", {100, 600}, nothing,
             [](Rig &r) {
                 r.interaction.modal = true;
                 Q_EMIT r.interaction.modalWindowChanged();
             },
             true},
        };
        for (const Case &test : cases) {
            Rig rig(true);
            test.before(rig);
            rig.pointAt(test.pointer.x(), test.pointer.y());
            rig.platform.clock.advance(1);
            QVERIFY2(rig.controller.asleep(), test.name);
            const int writes = rig.panel.writes;
            test.event(rig);
            QVERIFY2(rig.panel.writes > writes, test.name);
            QVERIFY2(rig.panel.ignoring == test.ignoring, test.name);
        }
    }

    void aMovingPointerKeepsThePollRunning()
    {
        Rig rig(true);
        for (int tick = 0; tick < 40; ++tick) {
            rig.pointAt(100 + tick, 600);
            rig.platform.clock.advance(0.05);
        }
        QCOMPARE(rig.motion.watchCalls, 0);
        QVERIFY(!rig.controller.asleep());
    }

    void withoutMotionReportsItKeepsPolling()
    {
        Rig rig(true);
        rig.motion.available = false;
        rig.pointAt(100, 600);
        rig.platform.clock.advance(5);
        QVERIFY(!rig.controller.asleep());
        QCOMPARE(rig.motion.watchCalls, 1); // asked once, not on every tick
        rig.screens.pointer = QPointF(720, 895); // unreported, found by the poll
        rig.platform.clock.advance(0.6);
        QCOMPARE(rig.model.expanded(), true);
    }

    void lostReportsFallBackToPolling()
    {
        Rig rig(true);
        restAway(rig);
        Q_EMIT rig.motion.lost();
        QVERIFY(!rig.controller.asleep());
        const int writes = rig.panel.writes;
        rig.platform.clock.advance(1);
        QCOMPARE(rig.panel.writes, writes + 20);
        QCOMPARE(rig.motion.watchCalls, 1);
    }

    void aMoveWhileStartingToWatchIsNotMissed()
    {
        Rig rig(true);
        rig.motion.whileStartingToWatch = [&rig] { rig.screens.pointer = QPointF(720, 895); };
        rig.pointAt(100, 600);
        rig.platform.clock.advance(0.55); // rested: it starts to watch, and the pointer is on the bar
        QCOMPARE(rig.motion.watchCalls, 1);
        QVERIFY(!rig.controller.asleep());
        QVERIFY(!rig.motion.watching);
        rig.platform.clock.advance(0.55);
        QCOMPARE(rig.model.expanded(), true);
    }

    void stopWhileAsleepStopsWatching()
    {
        Rig rig(true);
        restAway(rig);
        rig.controller.stop();
        QVERIFY(!rig.motion.watching);
        const int writes = rig.panel.writes;
        Q_EMIT rig.model.geometryChanged();
        rig.platform.clock.advance(1);
        QCOMPARE(rig.panel.writes, writes);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    NotchHoverTest polling(false);
    NotchHoverTest sleeping(true);
    NotchSleepTest sleep;
    int failures = QTest::qExec(&polling, argc, argv);
    failures += QTest::qExec(&sleeping, argc, argv);
    failures += QTest::qExec(&sleep, argc, argv);
    return failures;
}
#include "tst_notchhover.moc"
