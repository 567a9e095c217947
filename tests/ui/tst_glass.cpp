/*
 * Checks the card's glass surface and its ambient glow, from the glow's placement maths up to
 * painted pixels. The render helper paints a GlassSurface into a transparent premultiplied image
 * at a device pixel ratio, and at reads it back by point coordinates, so expectations are written
 * in points whatever the ratio. Placement and geometry tests call AmbientGlow directly with a
 * motion index and a time; the rest paint surfaces and compare alpha, grey levels, whole images or
 * the cache key of the picture GlassLayers keeps between paints. The view test drives
 * GlassSurfaceView with a FakeClock and checks its timers rather than pixels.
 */
#include "TestMain.h"
#include "theme/NotchTheme.h"
#include "ui/visuals/AmbientGlow.h"
#include "ui/visuals/GlassSurface.h"
#include "ui/visuals/GlassSurfaceView.h"

#include "FakeClock.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace Tavelin;

namespace {

// The card's size in points; the glow-geometry expectations below are fractions of its 620-point
// width.
const QSizeF card(620, 410);

// The image is sized in pixels, size × ratio, and told its ratio so the painter works in points:
// the default card at ratio 2 is 1240 × 820 pixels. Starting transparent lets tests see what the
// surface leaves unpainted.
QImage render(const GlassSurface &surface, double wallTime = 0, const QSizeF &size = card, double ratio = 2)
{
    QImage image(int(size.width() * ratio), int(size.height() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    surface.paint(painter, QRectF(QPointF(0, 0), size), wallTime);
    return image;
}

// The pixel under a point, in points.
QRgb at(const QImage &image, double x, double y)
{
    // Truncates after scaling: point (300, 380) at ratio 2 reads pixel (600, 760).
    const double ratio = image.devicePixelRatio();
    return image.pixel(int(x * ratio), int(y * ratio));
}

} // namespace

class TestGlass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glowPlacement_data();
    void glowPlacement();
    void secondGlowMirrorsAndScalesWithMotion_data();
    void secondGlowMirrorsAndScalesWithMotion();
    void glowSurvivesHugeAndInvalidTimes();
    void reduceTransparencyIsOpaqueGrey_data();
    void reduceTransparencyIsOpaqueGrey();
    void washFollowsTintAndStaysInsideTheOutline();
    void stillGlowIgnoresWallTime();
    void glowTimeCountsFrom2001();
    void viewAnimatesOnlyWhileAnimatedAndShown();
    void glowFramesAreCloserThanOneColourLevel();
    void repaintsWithinOneGlowFrameReuseItsPicture();
    void repaintOfAPartGivesTheSamePixels_data();
    void repaintOfAPartGivesTheSamePixels();
};

void TestGlass::glowPlacement_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("r");

    // Columns: motion pattern index, time, and the expected centre x, y and radius r, all as
    // fractions of the card.
    QTest::newRow("graphite keeps to 85% down") << 0 << 0.0 << 0.3 << 0.85 << 0.8;
    // At time 0 aurora's sine term is 0 and its cosine term 1, so x = 0.5 and y = 0.5 + 0.3 = 0.8,
    // the moving row's formula at its start.
    QTest::newRow("aurora still") << 1 << 0.0 << 0.5 << 0.8 << 0.8;
    // t = 10 × 0.18 = 1.8
    QTest::newRow("aurora moving") << 1 << 10.0 << 0.5 + 0.3 * std::sin(1.8) << 0.5 + 0.3 * std::cos(1.26) << 0.8;
    QTest::newRow("ocean") << 2 << 10.0 << 0.5 << 0.7 + 0.2 * std::sin(2.52) << 0.8;
    QTest::newRow("sunset") << 3 << 10.0 << (std::sin(1.08) + 1) * 0.5 << 0.8 << 0.8;
    QTest::newRow("nebula") << 4 << 10.0 << 0.5 + 0.32 * std::cos(1.8) << 0.5 + 0.32 * std::sin(1.8) << 0.8;
    QTest::newRow("rose breathes") << 5 << 10.0 << 0.5 << 0.5 << 0.65 + 0.18 * std::sin(1.8);
    QTest::newRow("glacier small and high") << 6 << 0.0 << 0.5 << 0.2 << 0.4;
    QTest::newRow("ember") << 7 << 10.0 << 0.5 + 0.15 * std::sin(2.7) << 0.9 << 0.65 + 0.08 * std::sin(4.14);
    QTest::newRow("matcha") << 8 << 10.0 << 0.4 + 0.15 * std::sin(1.44) << 0.5 + 0.1 * std::cos(0.9) << 0.8;
    QTest::newRow("prism") << 9 << 10.0 << 0.5 + 0.3 * std::cos(1.26) << 0.5 + 0.3 * std::sin(1.26) << 0.8;
    QTest::newRow("unknown pattern behaves like prism") << 42 << 10.0 << 0.5 + 0.3 * std::cos(1.26)
                                                        << 0.5 + 0.3 * std::sin(1.26) << 0.8;
}

void TestGlass::glowPlacement()
{
    QFETCH(int, motion);
    QFETCH(double, time);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, r);
    const AmbientGlow::Placement p = AmbientGlow::placement(motion, time);
    // qFuzzyCompare is relative and fails against 0, so it fits here only because every expected
    // value is positive.
    QVERIFY(qFuzzyCompare(p.x, x));
    QVERIFY(qFuzzyCompare(p.y, y));
    QVERIFY(qFuzzyCompare(p.r, r));
}

void TestGlass::secondGlowMirrorsAndScalesWithMotion_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<double>("radius");
    // Expected secondary radii in points: 0.5 × 620 = 310 for graphite and 0.635 × 620 = 393.7 for
    // prism, both at time 3.
    QTest::newRow("graphite") << 0 << 0.5 * 620;
    QTest::newRow("prism") << 9 << 0.635 * 620;
}

void TestGlass::secondGlowMirrorsAndScalesWithMotion()
{
    QFETCH(int, motion);
    QFETCH(double, radius);
    const AmbientGlow::Geometry g = AmbientGlow::geometry(motion, 3, card);
    QVERIFY(qFuzzyCompare(g.secondaryRadius, radius));
    // The secondary centre mirrors the primary through the card's centre, so their coordinates sum
    // to the card's size: a primary at x = 186 puts the secondary at 434.
    QVERIFY(qFuzzyCompare(g.primaryCentre.x() + g.secondaryCentre.x(), card.width()));
    QVERIFY(qFuzzyCompare(g.primaryCentre.y() + g.secondaryCentre.y(), card.height()));
    // Both radii follow the width alone.
    QVERIFY(qFuzzyCompare(g.primaryRadius, 0.8 * 620));
}

void TestGlass::glowSurvivesHugeAndInvalidTimes()
{
    // Times far beyond any real clock, NaN and infinity, across motion indices 0 to 9: every
    // centre must stay finite and the primary radius positive.
    for (const double time : {1e9, -1e9, std::nan(""), std::numeric_limits<double>::infinity()}) {
        for (int motion = 0; motion < 10; ++motion) {
            const AmbientGlow::Geometry g = AmbientGlow::geometry(motion, time, card);
            QVERIFY(std::isfinite(g.primaryCentre.x()) && std::isfinite(g.primaryCentre.y()));
            QVERIFY(std::isfinite(g.primaryRadius) && g.primaryRadius > 0);
        }
    }
}

void TestGlass::reduceTransparencyIsOpaqueGrey_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("tint");
    QTest::addColumn<int>("grey");
    QTest::newRow("dark, no tint") << true << 0.0 << 20;
    QTest::newRow("dark, strong tint") << true << 0.8 << 20;
    QTest::newRow("light") << false << 0.3 << 245;
}

void TestGlass::reduceTransparencyIsOpaqueGrey()
{
    QFETCH(bool, dark);
    QFETCH(double, tint);
    QFETCH(int, grey);
    // The fourth field is the animated flag, as the view test shows; this test alone sets the
    // fifth.
    const GlassSurface surface{NotchTheme::lookup(QStringLiteral("glacier")), dark, tint, false, true};
    const QImage image = render(surface);
    // Samples a grid every 37 points across and 29 down, from 20 to 575 and 4 to 381, clear of the
    // rounded bottom corners; every sample must be fully opaque whatever the tint.
    for (double x = 20; x < 600; x += 37) {
        for (double y = 4; y < 390; y += 29) {
            QCOMPARE(qAlpha(at(image, x, y)), 255);
        }
    }
    // The grey, lit at most by the still glow's 15 % opacity.
    const QRgb base = at(image, 300, 380);
    // The tolerance is 0.15 × 255 + 2, about 40 levels of green around the expected grey: 20 for
    // dark, 245 for light, whatever the tint.
    QVERIFY(qAbs(qGreen(base) - grey) <= 0.15 * 255 + 2);
    // The outline's corners stay clear.
    QCOMPARE(qAlpha(at(image, 2, 405)), 0);
    QCOMPARE(qAlpha(at(image, 618, 405)), 0);
}

void TestGlass::washFollowsTintAndStaysInsideTheOutline()
{
    const NotchTheme &theme = NotchTheme::lookup(QStringLiteral("graphite"));
    const QImage none = render(GlassSurface{theme, true, 0.0, false, false});
    const QImage strong = render(GlassSurface{theme, true, 0.6, false, false});
    // Without a blur behind the window the material is opaque: windows behind never show
    // through. The wash darkens it.
    QCOMPARE(qAlpha(at(none, 310, 40)), 255);
    QCOMPARE(qAlpha(at(strong, 310, 40)), 255);
    // A tint of 0.6 must darken the same point by more than 10 grey levels; 5 points in from the
    // left at mid-height the wash must leave the pixel transparent.
    QVERIFY(qGray(at(strong, 310, 40)) + 10 < qGray(at(none, 310, 40)));
    QCOMPARE(qAlpha(at(strong, 5, 200)), 0);
    // Light glass is light, whatever the tint.
    const QImage light = render(GlassSurface{theme, false, 0.05, false, false});
    QCOMPARE(qAlpha(at(light, 310, 40)), 255);
    QVERIFY(qGray(at(light, 310, 40)) > 220);

    // Over the desktop's blur a little of it shows through, never enough to read what is behind.
    GlassSurface blurred{theme, true, 0.0, false, false};
    // With blurBehind set after construction, the alpha at the same point must lie between 230
    // (0.9 × 255 rounded up by the int comparison) and 254.
    blurred.blurBehind = true;
    const int alpha = qAlpha(at(render(blurred), 310, 40));
    QVERIFY(alpha < 255);
    QVERIFY(alpha >= 0.9 * 255);

    // The rim lights the top edge.
    QVERIFY(qGray(at(none, 40, 0.2)) > qGray(at(none, 40, 40)));
}

void TestGlass::stillGlowIgnoresWallTime()
{
    const NotchTheme &theme = NotchTheme::lookup(QStringLiteral("aurora"));
    const GlassSurface still{theme, true, 0.3, false, false};
    // Rendered at 120 × 80 and ratio 1 to keep images small; the still surface must be
    // pixel-identical at time 0 and 812345, while the animated one must differ after 40 seconds.
    QCOMPARE(render(still, 0, QSizeF(120, 80), 1), render(still, 812345, QSizeF(120, 80), 1));
    GlassSurface animated = still;
    animated.animated = true;
    QVERIFY(render(animated, 0, QSizeF(120, 80), 1) != render(animated, 40, QSizeF(120, 80), 1));
    QCOMPARE(still.glowOpacity(), 0.15);
    QCOMPARE(animated.glowOpacity(), 0.24);
}

void TestGlass::glowTimeCountsFrom2001()
{
    // glowTime counts seconds from the start of 2001 in UTC: one minute after gives 60, one minute
    // before gives −60.
    QCOMPARE(GlassSurface::glowTime(QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)), 60.0);
    QCOMPARE(GlassSurface::glowTime(QDateTime(QDate(2000, 12, 31), QTime(23, 59), Qt::UTC)), -60.0);
}

void TestGlass::viewAnimatesOnlyWhileAnimatedAndShown()
{
    // A FakeClock stands in for time, so the view's timers can be counted. Animating needs both an
    // animated surface and a shown view: setting the surface before show() is not enough, and
    // clearing the flag must leave no active timer on the clock.
    Testing::FakeClock clock;
    GlassSurfaceView view(clock);
    view.resize(620, 410);
    GlassSurface surface{NotchTheme::all().first(), true, 0.3, true, false};
    view.setSurface(surface);
    QVERIFY(!view.isAnimating());
    view.show();
    QVERIFY(view.isAnimating());
    surface.animated = false;
    view.setSurface(surface);
    QVERIFY(!view.isAnimating());
    QCOMPARE(clock.activeTimerCount(), 0);
}

void TestGlass::glowFramesAreCloserThanOneColourLevel()
{
    // The glow drifts slowly: from one frame to the next no channel of any theme's surface moves
    // by more than the rounding of its coarse layer, so a faster clock would show nothing more.
    int worst = 0;
    for (const NotchTheme &theme : NotchTheme::all()) {
        const GlassSurface surface{theme, true, 0.3, true, false};
        // Six starting times, 800000000 then every 11 seconds up to 800000055, per theme, each
        // compared with the frame one GlowFrameInterval later at ratio 1.
        for (double start = 800000000; start < 800000060; start += 11) {
            const QImage before = render(surface, start, card, 1);
            const QImage after = render(surface, start + GlassSurface::GlowFrameInterval, card, 1);
            for (int y = 0; y < before.height(); ++y) {
                // Premultiplied ARGB32 holds one QRgb per pixel, so scan lines can be read
                // directly as QRgb arrays.
                const auto *a = reinterpret_cast<const QRgb *>(before.constScanLine(y));
                const auto *b = reinterpret_cast<const QRgb *>(after.constScanLine(y));
                for (int x = 0; x < before.width(); ++x) {
                    worst = std::max({worst, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                      std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
                }
            }
        }
    }
    // The largest change of any channel, alpha included, across all themes and starts must stay
    // within 2 levels.
    QCOMPARE_LE(worst, 2);
}

void TestGlass::repaintsWithinOneGlowFrameReuseItsPicture()
{
    // A record turning above the glass repaints it 30 times a second; the glow moves 8 times.
    const GlassSurface surface{NotchTheme::lookup(QStringLiteral("aurora")), true, 0.3, true, false};
    // kept carries the painted picture from one paint call to the next; the test reads a new
    // picture from a changed cacheKey of its body. Only keys are compared here, never the image's
    // pixels.
    GlassLayers kept;
    QImage image(620, 410, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const double frameStart = 800000000.0;
    surface.paint(painter, QRectF(QPointF(0, 0), card), frameStart, kept);
    const qint64 picture = kept.body.cacheKey();
    // 0.9 of an interval later is still the same glow frame, so the picture must be reused; a
    // whole interval later starts the next frame and must not be.
    surface.paint(painter, QRectF(QPointF(0, 0), card), frameStart + GlassSurface::GlowFrameInterval * 0.9, kept);
    QCOMPARE(kept.body.cacheKey(), picture);
    surface.paint(painter, QRectF(QPointF(0, 0), card), frameStart + GlassSurface::GlowFrameInterval, kept);
    QVERIFY(kept.body.cacheKey() != picture);
    // A new tint is a new picture within the same frame.
    const qint64 next = kept.body.cacheKey();
    GlassSurface tinted = surface;
    tinted.tint = 0.6;
    tinted.paint(painter, QRectF(QPointF(0, 0), card), frameStart + GlassSurface::GlowFrameInterval, kept);
    QVERIFY(kept.body.cacheKey() != next);
}

void TestGlass::repaintOfAPartGivesTheSamePixels_data()
{
    QTest::addColumn<QRect>("part");
    QTest::addColumn<double>("ratio");
    // Deep inside (a turning record), along the top edge, across a rounded corner.
    QTest::newRow("inside") << QRect(200, 150, 180, 180) << 1.0;
    QTest::newRow("inside, 2x") << QRect(200, 150, 180, 180) << 2.0;
    QTest::newRow("top edge") << QRect(250, 0, 100, 40) << 1.0;
    QTest::newRow("corner, 2x") << QRect(560, 350, 60, 60) << 2.0;
}

void TestGlass::repaintOfAPartGivesTheSamePixels()
{
    QFETCH(QRect, part);
    QFETCH(double, ratio);
    const GlassSurface surface{NotchTheme::lookup(QStringLiteral("aurora")), true, 0.3, true, false};
    const double wallTime = 800000000.0;
    const QImage whole = render(surface, wallTime, card, ratio);

    // A widget's repaint of a part: the engine clips the pass to it, as Qt does for a widget.
    QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // The part in device pixels: "corner, 2x" at (560, 350, 60 × 60) becomes (1120, 700, 120 ×
    // 120).
    const QRect device(QPoint(int(part.x() * ratio), int(part.y() * ratio)), part.size() * ratio);
    // The system clip is set on the image's engine before the painter begins, so the surface
    // paints as a widget would in a partial repaint, without being told of the clip.
    image.paintEngine()->setSystemClip(QRegion(device));
    {
        QPainter painter(&image);
        GlassLayers kept;
        surface.paint(painter, QRectF(QPointF(0, 0), card), wallTime, kept);
    }
    // Every third pixel each way: inside the clip a pixel must equal the whole render exactly,
    // outside it must still be fully transparent.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb expected = device.contains(x, y) ? whole.pixel(x, y) : qRgba(0, 0, 0, 0);
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
}

TAVELIN_TEST_MAIN(TestGlass)
#include "tst_glass.moc"
