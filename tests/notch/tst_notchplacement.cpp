/*
 * Checks NotchPlacement, which turns the model's expansion, the screen list and the preferences
 * into the panel's frame, and its static choose, which picks a screen from a preference and the
 * pointer's screen. Rig wires a Model, fake screens and fake preferences together as the app does.
 * Advancing the fake clock drives the delayed shrink after a collapse. The tests also read what
 * placement pushes into the model's overflow: its expanded flag, its left edge and the end of
 * forced hiding.
 */
#include "FakePlatform.h"
#include "TestMain.h"
#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "notch/NotchPlacement.h"
#include "overflow/MenuOverflow.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;
using namespace Qt::StringLiterals;

namespace {

// Gives a screen a name with no inset and no side areas; choose matches screens by this name.
ScreenDescription named(QRectF frame, const QString &name)
{
    ScreenDescription screen{frame, 0, std::nullopt, std::nullopt};
    screen.name = name;
    return screen;
}

// The placement as the app builds it, on a 1440 × 900 primary screen without a top panel.
struct Rig
{
    FakePlatform platform;
    FakeScreens screens;
    Model model{platform.context()};
    // Declared last because it takes pointers to the members above, which are initialised in
    // declaration order before it.
    NotchPlacement placement{&model, &screens, platform.preferences.get()};
};

} // namespace

class NotchPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheModelsExpansion()
    {
        Rig rig;
        // Default bar on 1440 × 900: x = 720 − 76 = 644, y = 900 − 32 = 868.
        QCOMPARE(rig.placement.frame(), QRectF(644, 868, 152, 32));

        // The large frame is in place before the card starts to grow.
        QRectF frameWhenExpanding;
        // Reads the frame at the moment expandedChanged is emitted, so the frame must already be
        // large when listeners hear of the expansion.
        connect(&rig.model, &Model::expandedChanged, this,
                [&] { frameWhenExpanding = rig.placement.frame(); });
        rig.model.setExpanded(true);
        QCOMPARE(frameWhenExpanding, QRectF(370, 438, 700, 462));
        QCOMPARE(rig.model.overflow()->expanded(), true);
        // The overflow's left edge is the card's left edge, the centre 720 minus half the
        // 620-point card.
        QCOMPARE(rig.model.overflow()->leftEdge(), 720.0 - 310);

        // After a collapse the panel keeps its frame while the card shrinks.
        rig.model.setExpanded(false);
        // At 0.59 s the panel still has the open size and the overflow still counts as expanded;
        // by 0.61 s both have dropped back, so the shrink lands in between.
        rig.platform.clock.advance(0.59);
        QCOMPARE(rig.placement.frame().size(), QSizeF(700, 462));
        QCOMPARE(rig.model.overflow()->expanded(), true);
        rig.platform.clock.advance(0.02);
        QCOMPARE(rig.placement.frame(), QRectF(644, 868, 152, 32));
        QCOMPARE(rig.model.overflow()->expanded(), false);
    }

    void forcedHidingEndsWithTheCollapse()
    {
        Rig rig;
        rig.model.setExpanded(true);
        rig.model.overflow()->setForcedHidden(true);
        rig.model.setExpanded(false);
        rig.platform.clock.advance(1);
        // Once the collapse has run its course, forced hiding is switched off again.
        QCOMPARE(rig.model.overflow()->forcedHidden(), false);
    }

    void cameraWidthAppliesAtOnce()
    {
        Rig rig;
        QSignalSpy moved(&rig.placement, &NotchPlacement::frameChanged);
        rig.platform.preferences->setNumber(PreferenceKeys::CameraWidth, 200);
        // A preference change publishes exactly one frameChanged.
        QCOMPARE(moved.size(), 1);
        // Over the housing the bar hangs from the screen's very top, 8 + 104 wider than the gap.
        QCOMPARE(rig.placement.frame(), QRectF(720 - 156, 868, 312, 32));
        // With a housing the bar counts as lying over the top panels, and the width reaches the
        // model as well.
        QCOMPARE(rig.placement.overPanels(), true);
        QCOMPARE(rig.model.nativeCameraWidth(), 200.0);

        rig.platform.preferences->setNumber(PreferenceKeys::CameraWidth, 0);
        // A width of 0 restores the plain 152-wide bar.
        QCOMPARE(rig.placement.frame(), QRectF(644, 868, 152, 32));
        QCOMPARE(rig.placement.overPanels(), false);
    }

    void followsTheScreens()
    {
        Rig rig;
        QSignalSpy moved(&rig.placement, &NotchPlacement::frameChanged);
        // An unchanged screen list must not emit frameChanged.
        Q_EMIT rig.screens.screensChanged(); // nothing new: nothing published
        QCOMPARE(moved.size(), 0);

        // A top panel reserves a strip: the bar hangs below it.
        rig.screens.list = {ScreenDescription{QRectF(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 28}};
        rig.screens.thickness = 28;
        Q_EMIT rig.screens.screensChanged();
        // The bar is centred, 960 − 76 = 884, and sits below the 28 strip: 1080 − 28 − 28 = 1024;
        // it is 28 high here instead of 32.
        QCOMPARE(rig.placement.frame(), QRectF(960 - 76, 1080 - 28 - 28, 152, 28));
        QCOMPARE(moved.size(), 1);

        // Without any screen the panel stays where it was.
        rig.screens.list.clear();
        Q_EMIT rig.screens.screensChanged();
        // An empty list keeps the last frame rather than falling back to some default.
        QCOMPARE(rig.placement.frame(), QRectF(884, 1024, 152, 28));
    }

    void choosesTheScreen_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("pointerScreen");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("problem");

        QTest::newRow("primary") << "primary" << "" << "eDP-1" << false;
        QTest::newRow("connector") << "HDMI-1" << "" << "HDMI-1" << false;
        QTest::newRow("left of the primary") << "DP-2" << "" << "DP-2" << false;
        // A named screen that is absent, or present with a zero-sized frame, falls back to the
        // primary and reports a problem.
        QTest::newRow("unplugged") << "DP-9" << "" << "eDP-1" << true;
        QTest::newRow("no area") << "VIRTUAL-1" << "" << "eDP-1" << true;
        // An empty preference, or a pointer screen that is unknown or gone, falls back to the
        // primary with no problem.
        QTest::newRow("empty") << "" << "" << "eDP-1" << false;
        QTest::newRow("pointer") << "pointer" << "HDMI-1" << "HDMI-1" << false;
        QTest::newRow("pointer not yet seen") << "pointer" << "" << "eDP-1" << false;
        QTest::newRow("pointer on a screen gone") << "pointer" << "DP-9" << "eDP-1" << false;
    }

    void choosesTheScreen()
    {
        QFETCH(QString, preference);
        QFETCH(QString, pointerScreen);
        QFETCH(QString, chosen);
        QFETCH(bool, problem);
        const QList<ScreenDescription> screens = {
            named(QRectF(0, 0, 1440, 900), u"eDP-1"_s),
            named(QRectF(1440, -180, 2560, 1440), u"HDMI-1"_s),
            named(QRectF(-1280, 0, 1280, 1024), u"DP-2"_s),
            named(QRectF(0, 0, 0, 0), u"VIRTUAL-1"_s),
        };
        // The second argument is the primary screen; choose returns a pointer to the chosen screen
        // and a problem text, empty when there is none.
        const NotchPlacement::Choice choice = NotchPlacement::choose(screens, screens.first(), preference, pointerScreen);
        QVERIFY(choice.screen);
        QCOMPARE(choice.screen->name, chosen);
        QCOMPARE(!choice.problem.isEmpty(), problem);
    }

    void primaryWithoutAreaGivesWay()
    {
        const QList<ScreenDescription> screens = {named(QRectF(0, 0, 0, 0), u"eDP-1"_s),
                                                  named(QRectF(1440, 0, 1920, 1080), u"HDMI-1"_s)};
        // A primary without area gives way to a screen that has one; with no screens and no
        // primary nothing is chosen.
        QCOMPARE(NotchPlacement::choose(screens, screens.first(), u"primary"_s, {}).screen->name, u"HDMI-1"_s);
        QVERIFY(!NotchPlacement::choose({}, std::nullopt, u"primary"_s, {}).screen);
    }

    void followsTheChosenScreenAndComesBack()
    {
        Rig rig;
        rig.screens.list = {named(QRectF(0, 0, 1440, 900), u"eDP-1"_s),
                            named(QRectF(1440, -180, 2560, 1440), u"HDMI-1"_s)};
        Q_EMIT rig.screens.screensChanged();
        rig.platform.preferences->setString(PreferenceKeys::Screen, u"HDMI-1"_s);
        // On HDMI-1 the centre is 1440 + 1280 = 2720 and the top is −180 + 1440 = 1260, so x =
        // 2720 − 76 and y = 1260 − 32.
        QCOMPARE(rig.placement.frame(), QRectF(1440 + 1280 - 76, 1260 - 32, 152, 32));
        QCOMPARE(rig.placement.screenProblem(), QString());
        // The open card sits whole on that screen, centred.
        rig.model.setExpanded(true);
        QCOMPARE(rig.placement.frame(), QRectF(1440 + 1280 - 350, 1260 - 462, 700, 462));
        QCOMPARE(rig.model.overflow()->leftEdge(), 1440 + 1280 - 310.0);
        rig.model.setExpanded(false);
        // Lets the collapse finish so the unplugging below starts from the small bar.
        rig.platform.clock.advance(1);

        // Unplugged: the primary screen, and the problem is told; plugged in again: back.
        const ScreenDescription external = rig.screens.list.takeLast();
        Q_EMIT rig.screens.screensChanged();
        QCOMPARE(rig.placement.frame(), QRectF(644, 868, 152, 32));
        QVERIFY(rig.placement.screenProblem().contains(u"HDMI-1"_s));
        rig.screens.list.append(external);
        Q_EMIT rig.screens.screensChanged();
        // The preference still names HDMI-1, so the placement returns to it as soon as it is
        // listed again, and the problem is cleared.
        QCOMPARE(rig.placement.screen()->name, u"HDMI-1"_s);
        QCOMPARE(rig.placement.screenProblem(), QString());
    }

    void cardSizedWhereMarginsWouldTakeClicks()
    {
        Rig rig;
        rig.placement.setExpandedPanelSize(QSizeF(620, 410));
        rig.model.setExpanded(true);
        // With the expanded size set to the card alone, the open frame is just the card: x = 720 −
        // 310, y = 900 − 410.
        QCOMPARE(rig.placement.frame(), QRectF(410, 490, 620, 410));
    }
};

TAVELIN_TEST_GUILESS_MAIN(NotchPlacementTest)
#include "tst_notchplacement.moc"
