#include "ui/visuals/CassetteStyle.h"
#include "ui/visuals/MusicVisual.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/SleeveStyle.h"
#include "ui/visuals/StudioStyle.h"

#include "FakeClock.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace Tavelin;

Q_DECLARE_METATYPE(Tavelin::MusicStyle)

namespace {

constexpr double ratio = 2;

QImage render(const MusicVisualFrame &frame)
{
    QImage image(int(180 * ratio), int(180 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    frame.paint(painter);
    return image;
}

QRgb at(const QImage &image, double x, double y)
{
    return image.pixel(int(x * ratio), int(y * ratio));
}

MusicVisualFrame frameOf(const QString &style, double phase, bool playing)
{
    return {style, QImage(), QColor(255, 40, 40), playing, playing, phase};
}

QImage checkerArtwork()
{
    QImage art(64, 32, QImage::Format_RGB32);
    art.fill(QColor(20, 200, 60));
    return art;
}

} // namespace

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
};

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
    QVERIFY(qRed(at(turned, 130, 130)) > qRed(at(plain, 130, 130)) + 20);
}

void TestMusicVisual::pausedStudioBarsAreAllFiveHigh()
{
    for (const double phase : {0.0, 2.3, 1e9}) {
        const QImage image = render(frameOf(QStringLiteral("Studio"), phase, false));
        for (int i = 0; i < StudioStyle::barCount; ++i) {
            const QRectF bar = StudioStyle::barRect(i, 32);
            const int x = int(bar.center().x() * ratio);
            int inked = 0;
            for (int y = int(bar.top() * ratio); y < int(bar.bottom() * ratio); ++y)
                inked += qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) > qGreen(image.pixel(x, y)) + 40;
            QVERIFY2(qAbs(inked - 5 * ratio) <= 1, qPrintable(QStringLiteral("bar %1: %2 px").arg(i).arg(inked)));
        }
    }
}

void TestMusicVisual::studioBarsFollowPlayingNotMotion()
{
    QCOMPARE(StudioStyle::barHeight(3, 1.7, false), 5.0);
    QCOMPARE(StudioStyle::barHeight(0, 0, true), 5.0);
    QVERIFY(qFuzzyCompare(StudioStyle::barHeight(2, 0.5, true), 5 + 27 * std::abs(std::sin(1.6 + 1.5))));
    // Playing under reduce motion (not moving) keeps the frozen phase's heights.
    MusicVisualFrame still = frameOf(QStringLiteral("Studio"), 0.5, true);
    still.moving = false;
    QCOMPARE(render(still), render(frameOf(QStringLiteral("Studio"), 0.5, true)));
    QCOMPARE(StudioStyle::barOpacity(7), 0.4 + 0.15 * 3);
}

void TestMusicVisual::sleeveGlintDimsWhenStill()
{
    QCOMPARE(SleeveStyle::glintOpacity(true), 0.16);
    QCOMPARE(SleeveStyle::glintOpacity(false), 0.06);
    QVERIFY(qFuzzyCompare(SleeveStyle::glintOffset(1), 130 * std::sin(0.65)));
    // Paused, the glint stays where the phase left it, only dimmer.
    MusicVisualFrame moving = frameOf(QStringLiteral("Cover"), 0, true);
    MusicVisualFrame paused = frameOf(QStringLiteral("Cover"), 0, false);
    const QRgb bright = at(render(moving), 90, 60);
    const QRgb dim = at(render(paused), 90, 60);
    QVERIFY(qGreen(bright) > qGreen(dim));
}

void TestMusicVisual::sleeveSwayIsSmallAndCentred()
{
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
    QVERIFY(qAbs(left - right) > 0.5);
}

void TestMusicVisual::cassetteStickerOnlyWithArtwork()
{
    MusicVisualFrame frame = frameOf(QStringLiteral("Cassette"), 0, false);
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
    for (const QString &style : {QStringLiteral("Vinyl"), QStringLiteral("CD"), QStringLiteral("Cassette"),
                                 QStringLiteral("Cover"), QStringLiteral("Studio")}) {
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
    visual.setArtworkData(QByteArrayLiteral("\x89PNG but not really"));
    QVERIFY(visual.frame().artwork.isNull());

    MusicVisualFrame frame = visual.frame();
    frame.phase = phase;
    const QImage image = render(frame);
    // Something is drawn, and a non-finite phase draws exactly phase 0.
    QVERIFY(qAlpha(at(image, 90, 100)) > 0);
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
    QCOMPARE(visual.accessibleName(), QStringLiteral("Cassette player artwork"));
    QCOMPARE(visual.size(), QSize(180, 180));
}

QTEST_MAIN(TestMusicVisual)
#include "tst_musicvisual.moc"
