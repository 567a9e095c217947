/*
 * Checks NotchGeometry's pure functions with exact numbers. It covers the camera gap and bar
 * height derived from a screen's top inset and its left and right areas, and the housing
 * synthesised from a camera-width preference. It also covers the placement area left under a
 * reserved top strip and the frames of the collapsed and open panel. Frames are y-up: a bar
 * hanging from the top of a 900-high screen has y = 900 − height.
 */
#include "TestMain.h"
#include "notch/NotchGeometry.h"

#include <QTest>

#include <limits>

using namespace Tavelin;

namespace {

// Builds a ScreenDescription from a frame, a top inset and optional left and right areas; with
// only a frame it describes a plain screen with no housing.
ScreenDescription screen(QRectF frame, double inset = 0, std::optional<QRectF> left = {}, std::optional<QRectF> right = {})
{
    return ScreenDescription{frame, inset, left, right};
}

} // namespace

class NotchGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cameraGapAndHeight_data()
    {
        QTest::addColumn<ScreenDescription>("screen");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("height");

        const QRectF frame(0, 0, 1512, 982);
        QTest::newRow("no housing") << screen(frame) << 0.0 << 32.0;
        // The gap is the space between the two areas, 840 − 640 = 200, and the height is the
        // 37-point inset rather than the requested 32.
        QTest::newRow("housing") << screen(frame, 37, QRectF(0, 945, 640, 37), QRectF(840, 945, 672, 37)) << 200.0
                                 << 37.0;
        // The left area ends at 800, past where the right one starts at 700, so there is no gap,
        // though the inset still sets the height.
        QTest::newRow("overlapping areas") << screen(frame, 37, QRectF(0, 945, 800, 37), QRectF(700, 945, 812, 37))
                                           << 0.0 << 37.0;
        QTest::newRow("one area missing") << screen(frame, 37, QRectF(0, 945, 640, 37)) << 0.0 << 37.0;
        // Areas without an inset give no gap and leave the height at the requested 32.
        QTest::newRow("areas without inset") << screen(frame, 0, QRectF(0, 945, 640, 37), QRectF(840, 945, 672, 37))
                                             << 0.0 << 32.0;
    }

    void cameraGapAndHeight()
    {
        QFETCH(ScreenDescription, screen);
        QFETCH(double, gap);
        QFETCH(double, height);
        QCOMPARE(NotchGeometry::cameraGap(screen), gap);
        QCOMPARE(NotchGeometry::barHeight(screen, 32), height);
    }

    void cameraWidthPreferenceDescribesAHousing()
    {
        const ScreenDescription plain = screen(QRectF(0, 0, 1440, 900));
        // A width of 0 leaves the screen exactly as it was.
        QCOMPARE(NotchGeometry::withCameraHousing(plain, 0, 28), plain);
        // A 200-point housing yields a 200 gap, and the bar takes the 28 passed in as its height.
        const ScreenDescription housed = NotchGeometry::withCameraHousing(plain, 200, 28);
        QCOMPARE(NotchGeometry::cameraGap(housed), 200.0);
        QCOMPARE(NotchGeometry::barHeight(housed, 28), 28.0);
    }

    void placementAreaFollowsTheTopPanel_data()
    {
        QTest::addColumn<double>("reservedTop");
        QTest::addColumn<double>("cameraWidth");
        QTest::addColumn<QRectF>("area");
        const QRectF frame(0, 0, 1440, 900);
        QTest::newRow("no top panel") << 0.0 << 0.0 << frame;
        QTest::newRow("under a 29-point panel") << 29.0 << 0.0 << QRectF(0, 0, 1440, 871);
        QTest::newRow("under a 49-point panel") << 49.0 << 0.0 << QRectF(0, 0, 1440, 851);
        // Over a camera housing the bar sits over the panel, so the reserved strip is not taken
        // off the area.
        QTest::newRow("camera housing over the panel") << 29.0 << 200.0 << frame;
        // A negative strip and one as tall as the screen are both disregarded and leave the whole
        // frame.
        QTest::newRow("negative strip") << -5.0 << 0.0 << frame;
        QTest::newRow("strip as tall as the screen") << 900.0 << 0.0 << frame;
    }

    void placementAreaFollowsTheTopPanel()
    {
        QFETCH(double, reservedTop);
        QFETCH(double, cameraWidth);
        QFETCH(QRectF, area);
        ScreenDescription described = screen(QRectF(0, 0, 1440, 900));
        described.reservedTop = reservedTop;
        QCOMPARE(NotchGeometry::placementArea(described, cameraWidth), area);
        // The bar's top edge is the area's top edge.
        QCOMPARE(NotchGeometry::panelFrame(area, false, 152, 29).bottom(), area.bottom());
    }

    void cameraWidthIsBoundedByTheScreen_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("gap");
        // The collapsed bar (gap + 8 + 104) must fit on the 1440-point screen.
        QTest::newRow("fits") << 1328.0 << 1328.0;
        // Every width beyond 1440 − 8 − 104 = 1328 is clamped to 1328, infinity included.
        QTest::newRow("too wide") << 100000.0 << 1328.0;
        QTest::newRow("huge") << 1e308 << 1328.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1328.0;
        // NaN and negative widths give no housing at all.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("negative") << -50.0 << 0.0;
    }

    void cameraWidthIsBoundedByTheScreen()
    {
        QFETCH(double, requested);
        QFETCH(double, gap);
        const ScreenDescription housed = NotchGeometry::withCameraHousing(screen(QRectF(0, 0, 1440, 900)), requested, 28);
        QCOMPARE(NotchGeometry::cameraGap(housed), gap);
        // The bar that results lies on the screen.
        const double compactWidth = std::max(gap + 8, 48.0) + 104;
        // At the clamp, max(1328 + 8, 48) + 104 = 1440 exactly fills the screen; with no gap, 48 +
        // 104 = 152 is the plain bar's width.
        QVERIFY(compactWidth <= 1440);
    }

    void panelFrames()
    {
        const QRectF frame(0, 0, 1440, 900);
        // The open 700 × 462 panel is centred and hangs from the top: x = 720 − 350 = 370, y = 900
        // − 462 = 438.
        QCOMPARE(NotchGeometry::panelFrame(frame, true, 152, 32), QRectF(370, 438, 700, 462));
        // A 312-wide collapsed bar: x = 720 − 156 = 564, y = 900 − 37 = 863.
        QCOMPARE(NotchGeometry::panelFrame(frame, false, 312, 37), QRectF(564, 863, 312, 37));
        // Where the margins would swallow clicks, the open panel is just the card.
        QCOMPARE(NotchGeometry::panelFrame(frame, true, 152, 32, NotchGeometry::CardSize), QRectF(410, 490, 620, 410));
        // The card's left edge is the centre minus half the 620-point card, 720 − 310 = 410,
        // matching the card-sized frame above, whose y is 900 − 410 = 490.
        QCOMPARE(NotchGeometry::cardLeftEdge(frame), 410.0);
        // A screen to the right of the primary one.
        QCOMPARE(NotchGeometry::panelFrame(QRectF(1440, -180, 1920, 1080), false, 152, 32),
                 QRectF(2324, 868, 152, 32));
    }
};

TAVELIN_TEST_GUILESS_MAIN(NotchGeometryTest)
#include "tst_notchgeometry.moc"
