#include "FakePlatform.h"
#include "TestMain.h"
#include "core/Model.h"
#include "notch/NotchHoverState.h"
#include "notch/NotchPointerController.h"

#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// The controller on a fake panel whose pointer the test moves on and off, and a hand-driven clock.
struct Rig
{
    Rig()
        : controller(&panel, &model, &interaction, &platform.clock)
    {
        controller.start();
    }

    FakePlatform platform;
    Model model{platform.context()};
    FakePanelSurface panel;
    FakeInteractionMonitor interaction;
    NotchPointerController controller;
};

} // namespace

class NotchHoverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restingOpensAfterTheDelay()
    {
        Rig rig;
        QCOMPARE(rig.panel.ignoring, false); // the bar takes clicks and reports the pointer
        rig.panel.enter();
        rig.platform.clock.advance(0.49);
        QCOMPARE(rig.model.expanded(), false);
        rig.platform.clock.advance(0.01);
        QCOMPARE(rig.model.expanded(), true);
    }

    void passingOverDoesNotOpen()
    {
        Rig rig;
        rig.panel.enter();
        rig.platform.clock.advance(0.4);
        rig.panel.leave();
        rig.platform.clock.advance(1);
        rig.panel.enter(); // counts from zero again
        rig.platform.clock.advance(0.45);
        QCOMPARE(rig.model.expanded(), false);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.model.expanded(), true);
    }

    void closesOnlyAfterTheCardWasEntered()
    {
        Rig rig;
        rig.model.setExpanded(true); // opened from elsewhere, pointer away
        rig.platform.clock.advance(5);
        QCOMPARE(rig.model.expanded(), true);

        rig.panel.enter();
        rig.platform.clock.advance(0.1);
        rig.panel.leave();
        rig.platform.clock.advance(0.3);
        rig.panel.enter(); // back within the delay
        rig.platform.clock.advance(0.1);
        rig.panel.leave();
        rig.platform.clock.advance(0.39);
        QCOMPARE(rig.model.expanded(), true);
        rig.platform.clock.advance(0.01);
        QCOMPARE(rig.model.expanded(), false);
    }

    void closedFromElsewhereStaysClosed()
    {
        // The card is closed while the pointer rests on it; the bar it shrinks to is elsewhere.
        Rig rig;
        rig.panel.enter();
        rig.platform.clock.advance(0.5);
        QCOMPARE(rig.model.expanded(), true);
        rig.model.setExpanded(false);
        rig.panel.leave();
        rig.platform.clock.advance(5);
        QCOMPARE(rig.model.expanded(), false);
        QVERIFY(!rig.controller.waiting());
    }

    void menusAndModalWindowsPause_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("menu") << false;
        QTest::newRow("modal window") << true;
    }

    void menusAndModalWindowsPause()
    {
        QFETCH(bool, modal);
        const auto block = [modal](Rig &rig, bool on) {
            if (modal) {
                rig.interaction.modal = on;
                Q_EMIT rig.interaction.modalWindowChanged();
            } else if (on) {
                Q_EMIT rig.interaction.menuTrackingBegan();
            } else {
                Q_EMIT rig.interaction.menuTrackingEnded();
            }
        };

        Rig rig;
        rig.panel.enter();
        rig.platform.clock.advance(0.3);
        block(rig, true);
        QCOMPARE(rig.panel.ignoring, true);
        rig.platform.clock.advance(1);
        QCOMPARE(rig.model.expanded(), false);

        block(rig, false); // the pointer is still on the bar: the delay counts from zero
        QCOMPARE(rig.panel.ignoring, false);
        rig.platform.clock.advance(0.45);
        QCOMPARE(rig.model.expanded(), false);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.model.expanded(), true);

        // Open, the card does not close while blocked, nor when the menu or window closes with the
        // pointer beside the card (a choice in a submenu): it belongs to the card wherever it lies.
        rig.platform.clock.advance(0.1);
        block(rig, true);
        rig.panel.leave();
        rig.platform.clock.advance(1);
        QCOMPARE(rig.model.expanded(), true);
        block(rig, false);
        rig.platform.clock.advance(2);
        QCOMPARE(rig.model.expanded(), true);

        // Back in the card and out again: the close delay runs as usual.
        rig.panel.enter();
        rig.platform.clock.advance(0.1);
        rig.panel.leave();
        rig.platform.clock.advance(0.35);
        QCOMPARE(rig.model.expanded(), true);
        rig.platform.clock.advance(0.05);
        QCOMPARE(rig.model.expanded(), false);
    }

    void nothingRunsWhileThePointerIsAway()
    {
        // Away from the panel no timer is armed and the panel is not touched: the app sleeps.
        Rig rig;
        rig.panel.enter();
        rig.platform.clock.advance(0.6);
        rig.panel.leave();
        QVERIFY(rig.controller.waiting());
        rig.platform.clock.advance(0.4);
        QCOMPARE(rig.model.expanded(), false);
        QVERIFY(!rig.controller.waiting());
        const int writes = rig.panel.writes;
        rig.platform.clock.advance(60);
        QCOMPARE(rig.panel.writes, writes);
    }

    void nothingHappensOnceThePanelIsGone()
    {
        FakePlatform platform;
        Model model(platform.context());
        FakeInteractionMonitor interaction;
        auto *panel = new FakePanelSurface;
        NotchPointerController controller(panel, &model, &interaction, &platform.clock);
        controller.start();
        panel->enter();
        delete panel;
        platform.clock.advance(1);
        QCOMPARE(model.expanded(), false);
    }

    void stopEndsFollowing()
    {
        Rig rig;
        rig.panel.enter();
        rig.controller.stop();
        const int writes = rig.panel.writes;
        rig.platform.clock.advance(1);
        rig.panel.leave();
        rig.panel.enter();
        rig.platform.clock.advance(1);
        QCOMPARE(rig.panel.writes, writes);
        QCOMPARE(rig.model.expanded(), false);
    }
};

TAVELIN_TEST_GUILESS_MAIN(NotchHoverTest)
#include "tst_notchhover.moc"
