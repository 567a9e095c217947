#include "FakePlatform.h"
#include "core/Model.h"
#include "notch/NotchHoverState.h"
#include "notch/NotchPointerController.h"

#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Screen 1440 × 900 with the primary at the origin: the collapsed hot area (152 × 32) spans
// x 644..796 and the top 32 points; the expanded card (620 × 410) spans x 410..1030.
struct Rig
{
    Rig()
    {
        model.setCompactHeight(32);
        controller.start();
    }

    void pointAt(double x, double yFromTop) { screens.pointer = QPointF(x, 900 - yFromTop); }

    FakePlatform platform;
    Model model{platform.context()};
    FakeScreens screens;
    FakePanelSurface panel;
    FakeInteractionMonitor interaction;
    NotchPointerController controller{&panel, &model, &screens, &interaction, &platform.clock};
};

} // namespace

class NotchHoverTest : public QObject
{
    Q_OBJECT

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
        Rig rig;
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
        Rig rig;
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
        Rig rig;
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
        Rig rig;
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
            Rig rig;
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

    void onlyTheScreenAtTheOriginCounts()
    {
        Rig rig;
        rig.screens.list = {ScreenDescription{QRectF(1440, 0, 1440, 900), 0, std::nullopt, std::nullopt},
                            ScreenDescription{QRectF(0, 0, 1440, 900), 0, std::nullopt, std::nullopt}};
        rig.screens.pointer = QPointF(1440 + 720, 895);
        rig.platform.clock.advance(1);
        QCOMPARE(rig.model.expanded(), false);
        rig.screens.pointer = QPointF(720, 895);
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
        Rig rig;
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
        Rig rig;
        rig.controller.stop();
        const int writes = rig.panel.writes;
        rig.pointAt(720, 5);
        rig.platform.clock.advance(1);
        QCOMPARE(rig.panel.writes, writes);
        QCOMPARE(rig.model.expanded(), false);
    }
};

QTEST_GUILESS_MAIN(NotchHoverTest)
#include "tst_notchhover.moc"
