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

namespace {

// The placement as the app builds it, on a 1440 × 900 primary screen without a top panel.
struct Rig
{
    FakePlatform platform;
    FakeScreens screens;
    Model model{platform.context()};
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
        QCOMPARE(rig.placement.frame(), QRectF(644, 868, 152, 32));

        // The large frame is in place before the card starts to grow.
        QRectF frameWhenExpanding;
        connect(&rig.model, &Model::expandedChanged, this,
                [&] { frameWhenExpanding = rig.placement.frame(); });
        rig.model.setExpanded(true);
        QCOMPARE(frameWhenExpanding, QRectF(370, 438, 700, 462));
        QCOMPARE(rig.model.overflow()->expanded(), true);
        QCOMPARE(rig.model.overflow()->leftEdge(), 720.0 - 310);

        // After a collapse the panel keeps its frame while the card shrinks.
        rig.model.setExpanded(false);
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
        QCOMPARE(rig.model.overflow()->forcedHidden(), false);
    }

    void cameraWidthAppliesAtOnce()
    {
        Rig rig;
        QSignalSpy moved(&rig.placement, &NotchPlacement::frameChanged);
        rig.platform.preferences->setNumber(PreferenceKeys::CameraWidth, 200);
        QCOMPARE(moved.size(), 1);
        // Over the housing the bar hangs from the screen's very top, 8 + 104 wider than the gap.
        QCOMPARE(rig.placement.frame(), QRectF(720 - 156, 868, 312, 32));
        QCOMPARE(rig.placement.overPanels(), true);
        QCOMPARE(rig.model.nativeCameraWidth(), 200.0);

        rig.platform.preferences->setNumber(PreferenceKeys::CameraWidth, 0);
        QCOMPARE(rig.placement.frame(), QRectF(644, 868, 152, 32));
        QCOMPARE(rig.placement.overPanels(), false);
    }

    void followsTheScreens()
    {
        Rig rig;
        QSignalSpy moved(&rig.placement, &NotchPlacement::frameChanged);
        Q_EMIT rig.screens.screensChanged(); // nothing new: nothing published
        QCOMPARE(moved.size(), 0);

        // A top panel reserves a strip: the bar hangs below it.
        rig.screens.list = {ScreenDescription{QRectF(0, 0, 1920, 1080), 0, std::nullopt, std::nullopt, 28}};
        rig.screens.thickness = 28;
        Q_EMIT rig.screens.screensChanged();
        QCOMPARE(rig.placement.frame(), QRectF(960 - 76, 1080 - 28 - 28, 152, 28));
        QCOMPARE(moved.size(), 1);

        // Without any screen the panel stays where it was.
        rig.screens.list.clear();
        Q_EMIT rig.screens.screensChanged();
        QCOMPARE(rig.placement.frame(), QRectF(884, 1024, 152, 28));
    }

    void cardSizedWhereMarginsWouldTakeClicks()
    {
        Rig rig;
        rig.placement.setExpandedPanelSize(QSizeF(620, 410));
        rig.model.setExpanded(true);
        QCOMPARE(rig.placement.frame(), QRectF(410, 490, 620, 410));
    }
};

TAVELIN_TEST_GUILESS_MAIN(NotchPlacementTest)
#include "tst_notchplacement.moc"
