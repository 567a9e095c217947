/*
 * Checks the compact music strip through Qt Test: the numbers CompactMusicLayout::forCamera
 * derives from a camera width and a bar height, how a CompactMusicFrame paints, the ray geometry
 * of RainbowSunSpectrum, and the CompactMusicBar widget driven by a fake clock and a fake spectrum
 * capture. The helpers in the anonymous namespace build a frame with fixed colours and render a
 * whole frame or a lone sun into transparent premultiplied images at device pixel ratio 2. Every
 * pixel lookup therefore multiplies point coordinates by that ratio. Each slot ending in _data
 * feeds rows to the slot of the same name through QFETCH columns.
 */
#include "TestMain.h"
#include "audio/LiveSpectrum.h"
#include "ui/visuals/CompactMusicBar.h"
#include "ui/visuals/CompactMusicFrame.h"
#include "ui/visuals/CompactMusicLayout.h"
#include "ui/visuals/RainbowSunSpectrum.h"
#include "ui/visuals/SunRaySprites.h"

#include "FakeClock.h"
#include "FakeSpectrumCapture.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Tavelin;

namespace {

// Device pixel ratio of every rendered image, so a 26-point sun becomes 52 by 52 pixels and a
// point (x, y) is read at pixel (x * 2, y * 2).
constexpr double ratio = 2;

// Sizes are rounded up after scaling, and the height is kept at one pixel or more, so a layout
// with zero or negative height still gives a valid QImage to paint into.
QImage render(const CompactMusicFrame &frame)
{
    const CompactMusicLayout &layout = frame.layout;
    QImage image(int(std::ceil(layout.width() * ratio)), std::max(1, int(std::ceil(layout.height * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    frame.paint(painter);
    return image;
}

// No cover image, two fixed colours, the given layout and phase, and the last two members left
// empty; tests that need a timer text set it on the returned frame.
CompactMusicFrame frameOf(const CompactMusicLayout &layout, double phase, bool playing)
{
    return {QImage(), playing, QColor(198, 233, 139), QColor(185, 193, 208), layout, phase, std::nullopt, {}};
}

// Only phase, playing and empty bands are given, so the sun is painted with its default glow and
// no kept sprites, showing the animated shape rather than live levels.
QImage renderSpectrum(double phase, bool playing, double side = 26)
{
    QImage image(int(side * ratio), int(side * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    RainbowSunSpectrum{phase, playing, {}}.paint(painter, QRectF(0, 0, side, side));
    return image;
}

// The strongest alpha of the rays, outside the (opaque) core ring of a 26-point sun.
int maxRayAlpha(const QImage &image)
{
    // With the 11-point radius of a 26-point sun, the core reaches 0.34 * 11 = 3.74 points, plus
    // 1.5 for the ring: 5.24 points, or 10.48 pixels from the centre.
    const double ringEdge = (0.34 * 11 + 1.5) * ratio;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > ringEdge)
                alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
    return alpha;
}

} // namespace

// QTest runs each private slot as a test function; slots ending in _data only supply rows for
// their partner.
class TestCompactBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutNumbers_data();
    void layoutNumbers();
    void onlyBlackLiesOverTheCamera_data();
    void onlyBlackLiesOverTheCamera();
    void pausedSpectrumIsTheFaintRestingShape();
    void raysFollowTheFormula();
    void keptRaysLookLikeStrokedOnes_data();
    void keptRaysLookLikeStrokedOnes();
    void recordDimsWhilePaused();
    void timerLabelSitsOverTheSpectrum();
    void accessibilityLabel_data();
    void accessibilityLabel();
    void barSizeFollowsTheLayout();
    void raysFollowTheLiveBands();
    void listensOnlyWhileShownAndMoving();
};

void TestCompactBar::layoutNumbers_data()
{
    QTest::addColumn<double>("camera");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("gap");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("record");
    QTest::addColumn<double>("spectrum");

    // The rows fit a gap of at least 48 that grows to camera + 8 (200 gives 208), a width of gap +
    // 104, a record of height - 8 and a spectrum of height - 6 (32 gives 24 and 26, 20 gives 12
    // and 14), with both sides 0 once the height is below 8 and a NaN camera laid out like no
    // camera.
    QTest::newRow("narrow camera") << 30.0 << 32.0 << 48.0 << 152.0 << 24.0 << 26.0;
    QTest::newRow("no camera") << 0.0 << 32.0 << 48.0 << 152.0 << 24.0 << 26.0;
    QTest::newRow("wide camera") << 200.0 << 32.0 << 208.0 << 312.0 << 24.0 << 26.0;
    QTest::newRow("low bar") << 30.0 << 20.0 << 48.0 << 152.0 << 12.0 << 14.0;
    QTest::newRow("bar below 8") << 30.0 << 6.0 << 48.0 << 152.0 << 0.0 << 0.0;
    QTest::newRow("negative height") << 30.0 << -5.0 << 48.0 << 152.0 << 0.0 << 0.0;
    QTest::newRow("nan camera") << std::nan("") << 32.0 << 48.0 << 152.0 << 24.0 << 26.0;
}

void TestCompactBar::layoutNumbers()
{
    QFETCH(double, camera);
    QFETCH(double, height);
    QFETCH(double, gap);
    QFETCH(double, width);
    QFETCH(double, record);
    QFETCH(double, spectrum);
    const CompactMusicLayout layout = CompactMusicLayout::forCamera(camera, height);
    // QCOMPARE on doubles compares fuzzily, so these hold up to rounding rather than bit for bit.
    QCOMPARE(layout.cameraGap, gap);
    QCOMPARE(layout.width(), width);
    QCOMPARE(layout.recordSide(), record);
    QCOMPARE(layout.spectrumSide(), spectrum);
}

void TestCompactBar::onlyBlackLiesOverTheCamera_data()
{
    QTest::addColumn<double>("camera");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("phase");
    QTest::newRow("usual bar") << 30.0 << 32.0 << 3.7;
    QTest::newRow("wide camera") << 200.0 << 38.0 << 11.0;
    // The spectrum is then far wider than its slot; it must not spill over the camera.
    QTest::newRow("very tall bar") << 0.0 << 120.0 << 5.0;
}

// A long timer text is set so that the widest right-hand content is present; the tall-bar row does
// the same for an oversized spectrum.
void TestCompactBar::onlyBlackLiesOverTheCamera()
{
    QFETCH(double, camera);
    QFETCH(double, height);
    QFETCH(double, phase);
    CompactMusicFrame frame = frameOf(CompactMusicLayout::forCamera(camera, height), phase, true);
    frame.timerText = QStringLiteral("1:24:59");
    const QImage image = render(frame);
    const QRectF slot = frame.cameraSlot();
    for (int y = 0; y < image.height(); ++y) {
        // Columns start at the slot's left edge rounded up and stop before its right edge
        // truncated, so only pixels lying wholly inside the slot must be opaque black, on every
        // row.
        for (int x = int(std::ceil(slot.left() * ratio)); x < int(slot.right() * ratio); ++x)
            QCOMPARE(image.pixel(x, y), qRgba(0, 0, 0, 255));
    }
    // The side slots do show something.
    QVERIFY(qRed(image.pixel(int(26 * ratio), int(height / 2 * ratio - 8))) > 0);
}

void TestCompactBar::pausedSpectrumIsTheFaintRestingShape()
{
    // Paused rendering ignores the phase, while playing rendering changes with it.
    const QImage resting = renderSpectrum(0, false);
    // Paused at any phase shows the phase-0 shape, not the shape it had.
    QCOMPARE(renderSpectrum(7.3, false), resting);
    QVERIFY(renderSpectrum(7.3, true) != renderSpectrum(0, true));
    // Every paused ray carries alpha 0.35, within one percent.
    for (const RainbowSunSpectrum::Ray &ray : RainbowSunSpectrum{7.3, false, {}}.rays(QSizeF(26, 26)))
        QVERIFY(qAbs(ray.color.alphaF() - 0.35) < 0.01);
    // Rays at 0.35, even where their glows pile up near the core, stay well below the nearly
    // opaque rays of playback.
    QVERIFY(maxRayAlpha(resting) < 0.7 * 255);
    // The limits are about 178 for the resting sun and 229 for playback, both read outside the
    // core ring.
    QVERIFY(maxRayAlpha(renderSpectrum(0, true)) > 0.9 * 255);
}

void TestCompactBar::raysFollowTheFormula()
{
    const RainbowSunSpectrum sun{2.0, true, {}};
    const QList<RainbowSunSpectrum::Ray> rays = sun.rays(QSizeF(26, 26));
    // A 26-point canvas yields 40 rays; R is the sun's radius there and rc its core radius.
    QCOMPARE(rays.size(), 40);
    const double R = 11;
    const double rc = 0.34 * R;
    // Ray 10 (l = 0.25): angle rot + π/2, wave from the two sines.
    const double p = 2.0;
    // Ray 10 of 40 gives l = 10 / 40 = 0.25; with p = 2 the angle is 0.84 + π/2, about 2.41
    // radians.
    const double angle = 0.42 * p + M_PI / 2;
    // Each sine lies in [-1, 1], so adding 2 and quartering keeps the wave in [0, 1].
    const double wave = (std::sin(10 * M_PI * 0.25 - 3.2 * p) + std::sin(2.1 * p + 18 * M_PI * 0.25) + 2) * 0.25;
    const QPointF centre(13, 13);
    // Rays begin 1.5 points past the core, at 5.24 points from the centre (13, 13).
    const QPointF start = centre + QPointF(std::cos(angle), std::sin(angle)) * (rc + 1.5);
    // The ray adds R * (0.38 * wave + 0.25), so its length lies between 2.75 and 6.93 points.
    const QPointF end = centre + QPointF(std::cos(angle), std::sin(angle)) * (rc + 1.5 + R * (0.38 * wave + 0.25));
    QVERIFY((rays.at(10).line.p1() - start).manhattanLength() < 1e-9);
    QVERIFY((rays.at(10).line.p2() - end).manhattanLength() < 1e-9);
    // The hue advances 0.045 per unit of phase from 0.25 at ray 10 and wraps into [0, 1); here it
    // is 0.34.
    QVERIFY(qAbs(rays.at(10).color.hueF() - std::fmod(0.045 * p + 0.25, 1.0)) < 0.01);

    // Too small a canvas has no rays; a huge phase stays finite.
    QVERIFY((RainbowSunSpectrum{1, true, {}}.rays(QSizeF(3, 3)).isEmpty()));
    // A phase of 1e9 must still give finite end points for all rays.
    const RainbowSunSpectrum hugePhase{1e9, true, {}};
    for (const RainbowSunSpectrum::Ray &ray : hugePhase.rays(QSizeF(26, 26)))
        QVERIFY(std::isfinite(ray.line.x2()) && std::isfinite(ray.line.y2()));
}

void TestCompactBar::recordDimsWhilePaused()
{
    const CompactMusicLayout layout = CompactMusicLayout::forCamera(0, 32);
    QCOMPARE(frameOf(layout, 0, true).recordOpacity(), 1.0);
    // Paused, the record is drawn at 0.65 opacity instead of 1.
    QCOMPARE(frameOf(layout, 0, false).recordOpacity(), 0.65);
    // The rim of the record, drawn white at 0.3, is dimmer paused.
    const QImage playing = render(frameOf(layout, 0, true));
    const QImage paused = render(frameOf(layout, 0, false));
    // At (26, 4.3) points, pixel (52, 8), lies on the record's rim.
    const QPoint rim(int(26 * ratio), int(4.3 * ratio));
    QVERIFY(qGreen(paused.pixel(rim)) < qGreen(playing.pixel(rim)));
}

void TestCompactBar::timerLabelSitsOverTheSpectrum()
{
    CompactMusicFrame frame = frameOf(CompactMusicLayout::forCamera(0, 32), 0, true);
    // The right slot's centre is taken before the text is set and is read at its pixel row.
    const QPointF centre = frame.rightSlot().center();
    frame.timerText = QStringLiteral("24:59");
    const QImage image = render(frame);
    // The white text crosses the middle of the slot.
    bool sawText = false;
    // Forty-one pixels along the centre row are scanned; a green above 180 is taken as the white
    // label crossing there.
    for (int dx = -20; dx <= 20; ++dx)
        sawText |= qGreen(image.pixel(int(centre.x() * ratio) + dx, int(centre.y() * ratio))) > 180;
    QVERIFY(sawText);
}

void TestCompactBar::accessibilityLabel_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("label");
    // The label is the state, a colon, the title and " by " with the artist; an empty artist drops
    // the " by" part.
    QTest::newRow("playing with artist") << true << QStringLiteral("Nils Frahm") << QStringLiteral("Playing: Says by Nils Frahm");
    QTest::newRow("paused, no artist") << false << QString() << QStringLiteral("Paused: Says");
}

void TestCompactBar::accessibilityLabel()
{
    QFETCH(bool, playing);
    QFETCH(QString, artist);
    QFETCH(QString, label);
    Testing::FakeClock clock;
    // The bar is built on the fake clock so no real time passes during the test.
    CompactMusicBar bar(clock);
    bar.setTrack(QStringLiteral("Says"), artist);
    bar.setPlaying(playing);
    QCOMPARE(bar.accessibleName(), label);
    QCOMPARE(bar.toolTip(), QStringLiteral("Open music controls"));
}

void TestCompactBar::barSizeFollowsTheLayout()
{
    Testing::FakeClock clock;
    CompactMusicBar bar(clock);
    // A 200-point camera gives the 312-point width of the wide-camera layout row, and the bar
    // height is taken as it is.
    bar.setNativeCameraWidth(200);
    bar.setBarHeight(38);
    QCOMPARE(bar.size(), QSize(312, 38));
    // A negative height leaves the bar 0 high, even once shown.
    bar.setBarHeight(-3);
    bar.show();
    QCOMPARE(bar.height(), 0);
    // A degenerate bar draws nothing and does not crash.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting the degenerate frame into its own 10 by 10 image must leave its middle pixel fully
    // transparent.
    bar.frame().paint(painter);
    painter.end();
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
}


void TestCompactBar::keptRaysLookLikeStrokedOnes_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<RainbowSunSpectrum::Glow>("glow");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QList<float>>("bands");
    QList<float> uneven;
    // The uneven levels cycle 0, 1/6, 2/6 and up to 1 across the rayCount bands.
    for (int i = 0; i < RainbowSunSpectrum::rayCount; ++i)
        uneven.append(float(i % 7) / 6);
    // The strip's sun, and the Live visual's: three times larger, its glow soft.
    QTest::newRow("strip") << 1.0 << RainbowSunSpectrum::Glow::Blurred << true << QList<float>();
    QTest::newRow("strip paused") << 1.0 << RainbowSunSpectrum::Glow::Blurred << false << QList<float>();
    QTest::newRow("strip, live bands") << 1.0 << RainbowSunSpectrum::Glow::Blurred << true << uneven;
    QTest::newRow("visual, live bands") << 3.0 << RainbowSunSpectrum::Glow::Soft << true << uneven;
    QTest::newRow("visual, silence") << 3.0 << RainbowSunSpectrum::Glow::Soft << true
                                     << QList<float>(RainbowSunSpectrum::rayCount, 0.0f);
}

// Drawn from pictures kept between frames, the sun looks as it does stroked: the same rays,
// lengths and colours, with at most the softening a turned picture brings.
void TestCompactBar::keptRaysLookLikeStrokedOnes()
{
    QFETCH(double, scale);
    QFETCH(RainbowSunSpectrum::Glow, glow);
    QFETCH(bool, playing);
    QFETCH(QList<float>, bands);
    const double side = 26;
    SunRaySprites sprites;
    // Passing nullptr strokes the rays directly; passing the sprites draws them from pictures kept
    // in that object.
    const auto draw = [&](double phase, SunRaySprites *kept) {
        QImage image(int(side * scale * ratio), int(side * scale * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        RainbowSunSpectrum{phase, playing, bands}.paint(painter, QRectF(0, 0, side, side), glow, kept);
        return image;
    };
    // A second frame reuses the pictures of the first, turned and cut anew.
    for (const double phase : {0.0, 2.7}) {
        const QImage stroked = draw(phase, nullptr);
        const QImage kept = draw(phase, &sprites);
        qint64 difference = 0;
        qint64 coverage = 0;
        for (int y = 0; y < stroked.height(); ++y)
            for (int x = 0; x < stroked.width(); ++x) {
                const QRgb a = stroked.pixel(x, y);
                const QRgb b = kept.pixel(x, y);
                // Absolute differences of all four channels add up over the image, against the
                // summed alpha of the stroked image as its measure of what is drawn.
                difference += std::abs(qAlpha(a) - qAlpha(b)) + std::abs(qRed(a) - qRed(b))
                            + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                coverage += qAlpha(a);
            }
        // Summed over every pixel and channel, the differences stay a small part of what is drawn.
        QVERIFY2(difference < coverage / 5, qPrintable(QStringLiteral("phase %1: difference %2 against coverage %3")
                                                           .arg(phase)
                                                           .arg(difference)
                                                           .arg(coverage)));
        // With this environment variable set, both renderings of each row and phase are saved as
        // PNG files for inspection.
        if (qEnvironmentVariableIsSet("TAVELIN_SAVE_SUNS")) {
            stroked.save(QStringLiteral("/tmp/sun-%1-%2-stroked.png").arg(QString::fromLatin1(QTest::currentDataTag())).arg(phase));
            kept.save(QStringLiteral("/tmp/sun-%1-%2-kept.png").arg(QString::fromLatin1(QTest::currentDataTag())).arg(phase));
        }
    }
    // At least one picture was kept, and never more than hueSteps.
    QVERIFY(sprites.keptCount() > 0 && sprites.keptCount() <= SunRaySprites::hueSteps);
}

void TestCompactBar::raysFollowTheLiveBands()
{
    // Only bands 3, 20 and 30 are set, to full, NaN and 7; all others are silent.
    QList<float> bands(40, 0.0f);
    bands[3] = 1.0f;
    bands[20] = std::numeric_limits<float>::quiet_NaN();
    bands[30] = 7.0f;
    const double R = 11;
    const auto length = [](const RainbowSunSpectrum::Ray &ray) { return ray.line.length(); };
    const QList<RainbowSunSpectrum::Ray> rays = RainbowSunSpectrum{2.0, true, bands}.rays(QSizeF(26, 26));
    // A band's level sets its ray's length to R * (0.25 + 0.38 * level): full gives 6.93 points,
    // silence 2.75.
    QVERIFY(qAbs(length(rays.at(3)) - R * 0.63) < 1e-9);
    QVERIFY(qAbs(length(rays.at(0)) - R * 0.25) < 1e-9);
    // Broken levels are silence or the loudest; never past the sun.
    QVERIFY(qAbs(length(rays.at(20)) - R * 0.25) < 1e-9);
    QVERIFY(qAbs(length(rays.at(30)) - R * 0.63) < 1e-9);

    // The wrong number of bands, or paused: the animation's own shape.
    const QList<RainbowSunSpectrum::Ray> animated = RainbowSunSpectrum{2.0, true, {}}.rays(QSizeF(26, 26));
    // Twelve bands instead of 40 are ignored, giving the same lines as no bands.
    const QList<RainbowSunSpectrum::Ray> tooFew = RainbowSunSpectrum{2.0, true, QList<float>(12, 1.0f)}.rays(QSizeF(26, 26));
    // Paused, both the bands and the phase are ignored, so the lines equal the phase-0 resting
    // sun.
    const QList<RainbowSunSpectrum::Ray> paused = RainbowSunSpectrum{2.0, false, bands}.rays(QSizeF(26, 26));
    const QList<RainbowSunSpectrum::Ray> resting = RainbowSunSpectrum{0.0, false, {}}.rays(QSizeF(26, 26));
    for (int i = 0; i < 40; ++i) {
        QCOMPARE(tooFew.at(i).line, animated.at(i).line);
        QCOMPARE(paused.at(i).line, resting.at(i).line);
    }
}

// The strip listens only while it is on screen, playing and allowed to move, and draws the
// bands only while they are fresh.
void TestCompactBar::listensOnlyWhileShownAndMoving()
{
    Testing::FakeClock clock;
    Testing::FakeSpectrumCapture capture;
    LiveSpectrum live(&capture, clock);
    CompactMusicBar bar(clock);
    bar.setBarHeight(32);
    // The live spectrum reads from the fake capture and is timed by the same clock as the bar.
    bar.setLiveSpectrum(&live);
    bar.setPlaying(true);
    // Playing alone does not start capture; the bar must also be shown.
    QVERIFY(!capture.active);
    bar.show();
    QVERIFY(capture.active);

    capture.sound(0.8f);
    // One sound fills all 40 bands at 0.8, and the frame carries them as they are.
    QCOMPARE(bar.frame().bands, QList<float>(40, 0.8f));
    // After twice StaleAfter with no new sound, the frame carries no bands and falls back to the
    // animated shape.
    clock.advance(LiveSpectrum::StaleAfter * 2);
    QVERIFY(bar.frame().bands.isEmpty());

    // Pausing, reducing motion and hiding each stop capture, and undoing the first two restarts
    // it.
    bar.setPlaying(false);
    QVERIFY(!capture.active);
    bar.setPlaying(true);
    QVERIFY(capture.active);
    bar.setReduceMotion(true);
    QVERIFY(!capture.active);
    bar.setReduceMotion(false);
    QVERIFY(capture.active);
    bar.hide();
    QVERIFY(!capture.active);
}

TAVELIN_TEST_MAIN(TestCompactBar)
#include "tst_compactbar.moc"
