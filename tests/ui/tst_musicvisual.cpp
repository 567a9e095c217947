/*
 * Checks how the music visual's styles draw by painting MusicVisualFrame values into transparent
 * images 180 points square at device pixel ratio 2, then sampling pixels at point coordinates. The
 * helpers render a frame afresh, make blank images of any scale, and measure the largest
 * per-channel difference, so drawing through CachedLayer and MusicVisualLayers can be compared
 * with direct painting. Other tests drive a MusicVisual widget on a FakeClock. They cover style
 * names, fallback drawing for broken artwork and non-finite phases, the accessible name and size,
 * overflow past the square inside a host widget, and when the live spectrum capture runs.
 */
#include "TestMain.h"
#include "audio/LiveSpectrum.h"
#include "ui/visuals/CachedLayer.h"
#include "ui/visuals/CassetteStyle.h"
#include "ui/visuals/MusicVisual.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"
#include "ui/visuals/SleeveStyle.h"
#include "ui/visuals/StudioStyle.h"

#include "FakeClock.h"
#include "FakeSpectrumCapture.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace Tavelin;

// Registers MusicStyle with Qt's meta-type system so QTest data columns can carry it.
Q_DECLARE_METATYPE(Tavelin::MusicStyle)

namespace {

// Device pixel ratio for every render; point positions are multiplied by it, so point (40, 40) is
// read at pixel (80, 80).
constexpr double ratio = 2;

// Paints a frame without kept layers onto 360x360 pixels (180 points at ratio 2), starting fully
// transparent so untouched areas keep alpha 0.
QImage render(const MusicVisualFrame &frame)
{
    QImage image(int(180 * ratio), int(180 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    frame.paint(painter);
    return image;
}

// Pixel size is the point size times scale, rounded by toSize: 60x50 points at scale 2 gives
// 120x100 pixels. The device pixel ratio lets a QPainter keep working in points.
QImage blank(const QSize &points, double scale)
{
    QImage image((QSizeF(points) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference in any channel of any pixel.
int largestDifference(const QImage &a, const QImage &b)
{
    // Images of different size count as differing by 256, more than any channel can, so every
    // threshold check fails.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reads each scanline as 32-bit QRgb words, which matches the ARGB32 premultiplied images
        // that render and blank produce.
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Shifts 0, 8, 16 and 24 pick out the blue, green, red and alpha bytes of each pixel.
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((rowA[x] >> shift) & 0xff) - int((rowB[x] >> shift) & 0xff)));
        }
    }
    return largest;
}

// Reference content for the cached-layer tests: an antialiased translucent ellipse at fractional
// coordinates with a 1.3-point pen, so subpixel placement and blending differences show in the
// comparison.
void paintSample(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 90, 200, 180), 1.3));
    painter.setBrush(QColor(240, 120, 20, 140));
    painter.drawEllipse(QRectF(3.3, 4.1, 30.2, 21.7));
}

// Reads the pixel under a point coordinate, truncating after scaling by ratio.
QRgb at(const QImage &image, double x, double y)
{
    return image.pixel(int(x * ratio), int(y * ratio));
}

MusicVisualFrame frameOf(const QString &style, double phase, bool playing)
{
    // Null artwork, a red accent and an empty last member; playing fills both the playing and
    // moving flags, so the frame moves exactly when it plays.
    return {style, QImage(), QColor(255, 40, 40), playing, playing, phase, {}};
}

QImage checkerArtwork()
{
    // Despite the name it is one flat green colour, so any pixel taken from it reads green well
    // above red.
    QImage art(64, 32, QImage::Format_RGB32);
    art.fill(QColor(20, 200, 60));
    return art;
}

} // namespace

// QTest runs these slots in declaration order; each _data slot supplies the rows for the slot of
// the same name without the suffix.
class TestMusicVisual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void styleChoice_data();
    void styleChoice();
    void withoutArtworkTheRecordShowsTheAccentGradient();
    void pausedStudioBarsAreAllFiveHigh();
    void studioBarsFollowPlayingNotMotion();
    void sleeveGlintDimsWhenStill();
    void sleeveSwayIsSmallAndCentred();
    void cassetteStickerOnlyWithArtwork();
    void badInputDrawsTheFallback_data();
    void badInputDrawsTheFallback();
    void visualIsOneLabelledElement();
    void cachedLayerDrawsWhatItsContentDraws_data();
    void cachedLayerDrawsWhatItsContentDraws();
    void cachedLayerRedrawsOnlyWhenKeyOrScaleChanges();
    void keptLayersFollowEveryChange_data();
    void keptLayersFollowEveryChange();
    void glowAndShadowSpreadPastTheSquare_data();
    void glowAndShadowSpreadPastTheSquare();
    void liveStyleListensOnlyWhileShownAndPlaying();
};

// styleFor matches names exactly and case-sensitively: only the exact names pick their style, and
// lowercase, trailing-space or empty names fall back to Vinyl.
void TestMusicVisual::styleChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MusicStyle>("style");
    QTest::newRow("CD") << QStringLiteral("CD") << MusicStyle::CD;
    QTest::newRow("cd") << QStringLiteral("cd") << MusicStyle::Vinyl;
    QTest::newRow("CD with a blank") << QStringLiteral("CD ") << MusicStyle::Vinyl;
    QTest::newRow("Cassette") << QStringLiteral("Cassette") << MusicStyle::Cassette;
    QTest::newRow("Cover") << QStringLiteral("Cover") << MusicStyle::Cover;
    QTest::newRow("Studio") << QStringLiteral("Studio") << MusicStyle::Studio;
    QTest::newRow("studio") << QStringLiteral("studio") << MusicStyle::Vinyl;
    QTest::newRow("Vinyl") << QStringLiteral("Vinyl") << MusicStyle::Vinyl;
    QTest::newRow("Live") << QStringLiteral("Live") << MusicStyle::Live;
    QTest::newRow("live") << QStringLiteral("live") << MusicStyle::Vinyl;
    QTest::newRow("empty") << QString() << MusicStyle::Vinyl;
}

void TestMusicVisual::styleChoice()
{
    QFETCH(QString, name);
    QFETCH(MusicStyle, style);
    QCOMPARE(MusicVisualFrame::styleFor(name), style);
}

void TestMusicVisual::withoutArtworkTheRecordShowsTheAccentGradient()
{
    // Between the label rings and the grooves' outer edge the picture is the cover: reddish
    // from the accent without artwork, green with the green artwork.
    const QImage plain = render(frameOf(QStringLiteral("Vinyl"), 0, false));
    MusicVisualFrame withArt = frameOf(QStringLiteral("Vinyl"), 0, false);
    withArt.artwork = checkerArtwork();
    const QImage art = render(withArt);
    const QRgb plainPixel = at(plain, 40, 40);
    const QRgb artPixel = at(art, 40, 40);
    QVERIFY(qRed(plainPixel) > qGreen(plainPixel));
    QVERIFY(qGreen(artPixel) > qRed(artPixel));
    // The turning record carries the picture round: half a turn moves the accent's bright
    // corner from top left to bottom right.
    const QImage turned = render(frameOf(QStringLiteral("Vinyl"), 6, false));
    // Phase 6 gives a 180-degree record angle, so the accent's bright corner lands at (130, 130),
    // where red must rise by more than 20 over the unturned record.
    QVERIFY(qRed(at(turned, 130, 130)) > qRed(at(plain, 130, 130)) + 20);
}

void TestMusicVisual::pausedStudioBarsAreAllFiveHigh()
{
    // A paused bar ignores phase, including a huge 1e9.
    for (const double phase : {0.0, 2.3, 1e9}) {
        const QImage image = render(frameOf(QStringLiteral("Studio"), phase, false));
        for (int i = 0; i < StudioStyle::barCount; ++i) {
            const QRectF bar = StudioStyle::barRect(i, 32);
            const int x = int(bar.center().x() * ratio);
            int inked = 0;
            // Counts opaque reddish pixels down the bar's centre column: alpha above 128 and red
            // exceeding green by more than 40, which fits the red accent from frameOf.
            for (int y = int(bar.top() * ratio); y < int(bar.bottom() * ratio); ++y)
                inked += qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 40;
            // Five points is 10 pixels at ratio 2; one pixel of slack allows for antialiased ends
            // and truncation.
            QVERIFY2(qAbs(inked - 5 * ratio) <= 1, qPrintable(QStringLiteral("bar %1: %2 px").arg(i).arg(inked)));
        }
    }
}

void TestMusicVisual::studioBarsFollowPlayingNotMotion()
{
    // barHeight takes a bar index, a phase and the playing flag: not playing gives 5 at any phase,
    // and bar 0 playing at phase 0 also gives 5.
    QCOMPARE(StudioStyle::barHeight(3, 1.7, false), 5.0);
    QCOMPARE(StudioStyle::barHeight(0, 0, true), 5.0);
    // Worked value: 5 + 27·|sin(3.1)| ≈ 6.12 points. Since |sin| is at most 1, a playing bar
    // ranges from 5 to 32 points.
    QVERIFY(qFuzzyCompare(StudioStyle::barHeight(2, 0.5, true), 5 + 27 * std::abs(std::sin(1.6 + 1.5))));
    // Playing under reduce motion (not moving) keeps the frozen phase's heights.
    MusicVisualFrame still = frameOf(QStringLiteral("Studio"), 0.5, true);
    still.moving = false;
    // Frames that differ only in moving render identically, so bar heights follow playing and
    // phase alone.
    QCOMPARE(render(still), render(frameOf(QStringLiteral("Studio"), 0.5, true)));
    // Expected opacity for bar 7 is 0.85.
    QCOMPARE(StudioStyle::barOpacity(7), 0.4 + 0.15 * 3);
}

void TestMusicVisual::sleeveGlintDimsWhenStill()
{
    // The glint is 0.16 opaque while moving and 0.06 when still.
    QCOMPARE(SleeveStyle::glintOpacity(true), 0.16);
    QCOMPARE(SleeveStyle::glintOpacity(false), 0.06);
    // Worked value: 130·sin(0.65) ≈ 78.7 points.
    QVERIFY(qFuzzyCompare(SleeveStyle::glintOffset(1), 130 * std::sin(0.65)));
    // Paused, the glint stays where the phase left it, only dimmer.
    MusicVisualFrame moving = frameOf(QStringLiteral("Cover"), 0, true);
    MusicVisualFrame paused = frameOf(QStringLiteral("Cover"), 0, false);
    // Both frames have phase 0, so the glint sits in the same place and only its opacity can make
    // the moving one greener at (90, 60).
    const QRgb bright = at(render(moving), 90, 60);
    const QRgb dim = at(render(paused), 90, 60);
    QVERIFY(qGreen(bright) > qGreen(dim));
}

void TestMusicVisual::sleeveSwayIsSmallAndCentred()
{
    // At phase 0 the sway leaves the sampled corner point within 1e-4 of where it was.
    QVERIFY((SleeveStyle::sway(0).map(QPointF(10, 170)) - QPointF(10, 170)).manhattanLength() < 1e-4);
    for (const double phase : {0.7, 2.6, 1e9}) {
        const QTransform t = SleeveStyle::sway(phase);
        // The centre stays put; the corners move a few points at most.
        QVERIFY((t.map(QPointF(90, 90)) - QPointF(90, 90)).manhattanLength() < 0.01);
        for (const QPointF &corner : {QPointF(0, 0), QPointF(180, 0), QPointF(0, 180), QPointF(180, 180)})
            QVERIFY((t.map(corner) - corner).manhattanLength() < 8);
    }
    // Perspective: a turn about a mostly vertical axis makes one side taller than the other.
    const QTransform t = SleeveStyle::sway(std::asin(1.0) / 0.6);
    const double left = t.map(QPointF(0, 180)).y() - t.map(QPointF(0, 0)).y();
    const double right = t.map(QPointF(180, 180)).y() - t.map(QPointF(180, 0)).y();
    // An affine map sends the parallel left and right edges to equal vectors, so unequal heights
    // show that the sway has a perspective part.
    QVERIFY(qAbs(left - right) > 0.5);
}

void TestMusicVisual::cassetteStickerOnlyWithArtwork()
{
    MusicVisualFrame frame = frameOf(QStringLiteral("Cassette"), 0, false);
    // A blue accent keeps the bare sticker's green below 120, so the green read with artwork can
    // only come from the picture.
    frame.accent = QColor(40, 40, 255);
    const QPointF sticker = CassetteStyle::sticker().center();
    QVERIFY(qGreen(at(render(frame), sticker.x(), sticker.y())) < 120);
    frame.artwork = checkerArtwork();
    const QRgb withArt = at(render(frame), sticker.x(), sticker.y());
    QVERIFY(qGreen(withArt) > 150 && qRed(withArt) < 60);
    // The sticker lies upright over the tilted cassette, 14 points above its bottom edge.
    QCOMPARE(CassetteStyle::sticker(), QRectF(73, 118, 34, 23));
}

void TestMusicVisual::badInputDrawsTheFallback_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<double>("phase");
    // Six styles times three bad phases make 18 rows.
    for (const QString &style : {QStringLiteral("Vinyl"), QStringLiteral("CD"), QStringLiteral("Cassette"),
                                 QStringLiteral("Cover"), QStringLiteral("Studio"), QStringLiteral("Live")}) {
        QTest::addRow("%s huge", qPrintable(style)) << style << 1e9;
        QTest::addRow("%s nan", qPrintable(style)) << style << std::nan("");
        QTest::addRow("%s negative infinity", qPrintable(style)) << style << -std::numeric_limits<double>::infinity();
    }
}

void TestMusicVisual::badInputDrawsTheFallback()
{
    QFETCH(QString, style);
    QFETCH(double, phase);
    Testing::FakeClock clock;
    MusicVisual visual(clock);
    visual.setStyle(style);
    // The bytes are not a decodable image, so the visual must keep a null artwork and draw its
    // no-artwork look.
    visual.setArtworkData(QByteArrayLiteral("\x89PNG but not really"));
    QVERIFY(visual.frame().artwork.isNull());

    MusicVisualFrame frame = visual.frame();
    frame.phase = phase;
    const QImage image = render(frame);
    // Something is drawn, and a non-finite phase draws exactly phase 0.
    QVERIFY(qAlpha(at(image, 90, 100)) > 0);
    // NaN and negative infinity must give exactly the phase-0 picture; the huge finite phase only
    // has to draw something.
    if (!std::isfinite(phase)) {
        frame.phase = 0;
        QCOMPARE(image, render(frame));
    }
}

void TestMusicVisual::visualIsOneLabelledElement()
{
    Testing::FakeClock clock;
    MusicVisual visual(clock);
    visual.setStyle(QStringLiteral("Cassette"));
    // The whole visual is one accessible element named after its style, at the same 180-point
    // square that render uses.
    QCOMPARE(visual.accessibleName(), QStringLiteral("Cassette player artwork"));
    QCOMPARE(visual.size(), QSize(180, 180));
}

void TestMusicVisual::cachedLayerDrawsWhatItsContentDraws_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("kept");
    // kept says whether the layer reuses its picture on the second frame: pure translation and
    // uniform scaling keep it, while stretching and turning draw the content directly.
    QTest::newRow("1x") << 1.0 << QTransform() << true;
    QTest::newRow("2x") << 2.0 << QTransform() << true;
    QTest::newRow("2x, moved by part of a pixel") << 2.0 << QTransform::fromTranslate(0.3, 0.7) << true;
    QTest::newRow("2x, scaled by 1.5") << 2.0 << QTransform::fromScale(1.5, 1.5) << true;
    QTest::newRow("2x, stretched: drawn directly") << 2.0 << QTransform::fromScale(1.5, 1) << false;
    QTest::newRow("2x, turned: drawn directly") << 2.0 << QTransform().rotate(20) << false;
}

void TestMusicVisual::cachedLayerDrawsWhatItsContentDraws()
{
    QFETCH(double, scale);
    QFETCH(QTransform, transform);
    QFETCH(bool, kept);
    const QSize size(60, 50);
    QImage direct = blank(size, scale);
    {
        QPainter painter(&direct);
        painter.setTransform(transform);
        paintSample(painter);
    }
    CachedLayer layer;
    // Two frames with the same key: the first fills the layer, so reused() is false there in every
    // row, and the second reuses it only when kept.
    for (int frame = 0; frame < 2; ++frame) {
        QImage cached = blank(size, scale);
        QPainter painter(&cached);
        painter.setTransform(transform);
        // The layer rectangle must hold the whole ellipse and its pen: right edge 3.3 + 30.2 +
        // 0.65 = 34.15 < 35, bottom 4.1 + 21.7 + 0.65 = 26.45 < 27.
        layer.draw(painter, QRectF(2, 3, 33, 24), QStringLiteral("sample"), paintSample);
        painter.end();
        QCOMPARE(layer.reused(), kept && frame == 1);
        // One step per channel is allowed for rounding when the stored picture is composited.
        QVERIFY2(largestDifference(direct, cached) <= 1, qPrintable(QString::number(largestDifference(direct, cached))));
    }
}

void TestMusicVisual::cachedLayerRedrawsOnlyWhenKeyOrScaleChanges()
{
    CachedLayer layer;
    int drawn = 0;
    // Draws through the same layer onto a fresh 40x40-point image at the given scale and counts
    // how often the content is painted.
    auto drawAt = [&](double scale, const QString &key) {
        QImage image = blank(QSize(40, 40), scale);
        QPainter painter(&image);
        layer.draw(painter, QRectF(0, 0, 40, 40), key, [&](QPainter &content) {
            ++drawn;
            content.fillRect(QRectF(5, 5, 10, 10), Qt::red);
        });
    };
    drawAt(2, QStringLiteral("a"));
    drawAt(2, QStringLiteral("a"));
    // Same key and scale: the second call reuses the picture, and 40 points at scale 2 is 80x80
    // pixels.
    QCOMPARE(drawn, 1);
    QCOMPARE(layer.pixelSize(), QSize(80, 80));
    drawAt(2, QStringLiteral("b"));
    QCOMPARE(drawn, 2);
    // Same key at a new scale still repaints.
    drawAt(1, QStringLiteral("b"));
    QCOMPARE(drawn, 3);
    // One picture at a time, the size of the last one drawn.
    QCOMPARE(layer.pixelSize(), QSize(40, 40));
}

void TestMusicVisual::keptLayersFollowEveryChange_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Vinyl") << QStringLiteral("Vinyl");
    QTest::newRow("CD") << QStringLiteral("CD");
    QTest::newRow("Cassette") << QStringLiteral("Cassette");
}

void TestMusicVisual::keptLayersFollowEveryChange()
{
    QFETCH(QString, style);
    // Each step changes one more thing (phase, accent, artwork, style), then returns to the first
    // frame, to show that nothing from the later frames lingers.
    const MusicVisualFrame first = frameOf(style, 100, true);
    MusicVisualFrame later = frameOf(style, 107.4, true);
    MusicVisualFrame recoloured = later;
    recoloured.accent = QColor(30, 200, 240);
    MusicVisualFrame withArtwork = recoloured;
    withArtwork.artwork = checkerArtwork();
    MusicVisualFrame otherStyle = withArtwork;
    // Vinyl switches to CD; the other styles switch to Vinyl.
    otherStyle.style = style == QLatin1String("Vinyl") ? QStringLiteral("CD") : QStringLiteral("Vinyl");

    // Frames drawn one after another with the same kept layers look like frames drawn afresh.
    MusicVisualLayers layers;
    for (const MusicVisualFrame &frame : {first, later, recoloured, withArtwork, otherStyle, first}) {
        QImage kept = blank(QSize(180, 180), ratio);
        QPainter painter(&kept);
        frame.paint(painter, layers);
        painter.end();
        // Painting through the kept layers must match a fresh render exactly, with no difference
        // at all.
        QCOMPARE(largestDifference(kept, render(frame)), 0);
    }
}

void TestMusicVisual::glowAndShadowSpreadPastTheSquare_data()
{
    QTest::addColumn<QString>("style");
    QTest::newRow("Vinyl") << QStringLiteral("Vinyl");
    QTest::newRow("CD") << QStringLiteral("CD");
    QTest::newRow("Cassette") << QStringLiteral("Cassette");
}

void TestMusicVisual::glowAndShadowSpreadPastTheSquare()
{
    QFETCH(QString, style);
    // The visual inside a page, inside a column that lets it overflow, as on the music page.
    Testing::FakeClock clock;
    QWidget host;
    // The host is marked as allowing overflow, and the visual is required to have a canvas once it
    // is shown.
    host.setProperty(MusicVisual::OverflowHostProperty, true);
    host.resize(300, 300);
    host.setAttribute(Qt::WA_DontShowOnScreen);
    auto *page = new QWidget(&host);
    page->setGeometry(60, 40, 200, 220);
    auto *visual = new MusicVisual(clock, page);
    // The page sits at (60, 40) and the visual 20 points down inside it, so the visual's square is
    // at (60, 60) in host points.
    visual->move(0, 20);
    visual->setStyle(style);
    visual->setAccent(QColor(105, 245, 193));
    host.show();
    QVERIFY(visual->canvas());

    // 600x600 pixels at ratio 2 covers the 300x300-point host.
    QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect square(QPoint(60, 60), QSize(180, 180));
    const auto alphaAt = [&](double x, double y) { return qAlpha(image.pixel(int(x * 2), int(y * 2))); };

    // Past every edge of the square something is drawn, and it fades smoothly across the edge
    // instead of stopping there.
    const double middleY = square.center().y();
    const double middleX = square.center().x();
    // Left, right and bottom edges are probed. QRect's right() and bottom() are 239 here, so the
    // right edge is probed at 239.5 inside and 241 outside.
    const struct
    {
        QPointF inside, outside;
    } edges[] = {
        {{square.left() + 0.5, middleY}, {square.left() - 1.0, middleY}},
        {{square.right() + 0.5, middleY}, {square.right() + 2.0, middleY}},
        {{middleX, square.bottom() + 0.5}, {middleX, square.bottom() + 2.0}},
    };
    // The tilted cassette is probed in two pixel columns: 117 (58.5 points) and 482 (241 points).
    // More than four nearly opaque pixels there show corners standing out whole.
    if (style == QLatin1String("Cassette")) {
        // The tilted shell's corners stand out of the square, whole.
        int opaqueOutside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (const int x : {square.left() * 2 - 3, square.right() * 2 + 4})
                opaqueOutside += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
        }
        QVERIFY(opaqueOutside > 4);
        return;
    }
    for (const auto &edge : edges) {
        const int inside = alphaAt(edge.inside.x(), edge.inside.y());
        const int outside = alphaAt(edge.outside.x(), edge.outside.y());
        QVERIFY2(outside > 0, qPrintable(QStringLiteral("nothing at %1,%2").arg(edge.outside.x()).arg(edge.outside.y())));
        // A jump of less than 24 in alpha across the edge counts as a smooth fade.
        QVERIFY2(qAbs(inside - outside) < 24,
                 qPrintable(QStringLiteral("a step from %1 to %2 at %3,%4").arg(inside).arg(outside).arg(edge.outside.x()).arg(edge.outside.y())));
    }
    // The glow has faded out well inside the canvas.
    QVERIFY(alphaAt(square.left() - MusicVisual::Overflow + 1, middleY) <= 2);
}

// Only the "Live" style, on screen and playing, listens; its rays reach out with the sound.
void TestMusicVisual::liveStyleListensOnlyWhileShownAndPlaying()
{
    Testing::FakeClock clock;
    Testing::FakeSpectrumCapture capture;
    LiveSpectrum live(&capture, clock);
    MusicVisual visual(clock);
    visual.setLiveSpectrum(&live);
    visual.setPlaying(true);
    visual.show();
    // Shown and playing are not enough; capture starts only when Live is also chosen.
    QVERIFY(!capture.active);
    visual.setStyle(QStringLiteral("Live"));
    QVERIFY(capture.active);

    capture.sound(0.0f);
    const QImage quiet = render(visual.frame());
    capture.sound(1.0f);
    // Full-scale sound fills all 40 bands with 1.0.
    QCOMPARE(visual.frame().bands, QList<float>(40, 1.0f));
    const QImage loud = render(visual.frame());
    // Near the rim, where only full-length rays reach.
    const auto coloured = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Distance from the image centre in points, so the ring from 70 to 84 points stays
                // the same at any ratio.
                const double r = std::hypot(x - image.width() / 2.0, y - image.height() / 2.0) / ratio;
                count += r > 70 && r < 84 && qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
            }
        return count;
    };
    // Loud sound must add more than 100 nearly opaque pixels to that ring.
    QVERIFY2(coloured(loud) > coloured(quiet) + 100, qPrintable(QStringLiteral("%1 vs %2").arg(coloured(loud)).arg(coloured(quiet))));

    // Pausing stops capture and empties the bands; switching to another style or hiding the widget
    // stops it too.
    visual.setPlaying(false);
    QVERIFY(!capture.active);
    QVERIFY(visual.frame().bands.isEmpty());
    visual.setPlaying(true);
    QVERIFY(capture.active);
    visual.setStyle(QStringLiteral("CD"));
    QVERIFY(!capture.active);
    visual.setStyle(QStringLiteral("Live"));
    visual.hide();
    QVERIFY(!capture.active);
}

TAVELIN_TEST_MAIN(TestMusicVisual)
#include "tst_musicvisual.moc"
