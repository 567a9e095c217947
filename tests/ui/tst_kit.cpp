/*
 * Tests the drawing kit's building blocks: the Gaussian blur, the angular, ring and radial
 * gradients, banded filling, the frame timeline, the icon-font symbols and the choice of font
 * face. Symbol tests share drawnSymbol, which paints one symbol in white on a transparent square
 * twice its size, and inkOf, which measures that drawing's inked height, width and total coverage.
 * Most checks compare a rendered result with a simpler reference: a single unbanded fill, stroked
 * circles, an analytic variance, or the stems of lighter and heavier weights. The timeline test
 * runs on a FakeClock, so ticks and timers are counted without real waiting.
 */
#include "TestMain.h"
#include "platform/Clock.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/FrameTimeline.h"
#include "ui/kit/GaussianBlur.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/RowBands.h"
#include "ui/kit/Symbols.h"

#include "FakeClock.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

using namespace Tavelin;

namespace {

// Every symbol name the app's views ask for.
const QStringList usedSymbols = {
    QStringLiteral("arrow.clockwise"), QStringLiteral("arrow.counterclockwise"), QStringLiteral("arrow.up.right"),
    QStringLiteral("backward.end.fill"), QStringLiteral("checkmark.circle.fill"), QStringLiteral("chevron.down"),
    QStringLiteral("chevron.left"),
    QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("circle.lefthalf.filled"),
    QStringLiteral("doc"), QStringLiteral("drop.halffull"), QStringLiteral("ellipsis"), QStringLiteral("folder"),
    QStringLiteral("forward.end.fill"), QStringLiteral("gearshape"), QStringLiteral("hand.raised"),
    QStringLiteral("menubar.rectangle"), QStringLiteral("music.note"), QStringLiteral("paintpalette"),
    QStringLiteral("pause.fill"), QStringLiteral("pin"), QStringLiteral("pin.fill"), QStringLiteral("play.fill"),
    QStringLiteral("plus"), QStringLiteral("rectangle.topthird.inset.filled"), QStringLiteral("repeat"),
    QStringLiteral("repeat.1"), QStringLiteral("shuffle"), QStringLiteral("slider.horizontal.3"),
    QStringLiteral("sparkle"), QStringLiteral("speaker.fill"), QStringLiteral("speaker.slash.fill"),
    QStringLiteral("speaker.wave.1.fill"), QStringLiteral("speaker.wave.2.fill"), QStringLiteral("square.stack.3d.up"), QStringLiteral("timer"), QStringLiteral("tray"),
    QStringLiteral("tray.and.arrow.down"), QStringLiteral("waveform"),
};

// Alpha of one pixel; the drawings here are white on transparent, so alpha alone measures ink.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// A symbol drawn alone, with room around it.
QImage drawnSymbol(const QString &name, double size, QFont::Weight weight = QFont::Normal)
{
    // A square twice the symbol's size leaves room for a glyph that overshoots its nominal size;
    // the ink measures rely on nothing being clipped.
    const int side = int(size * 2);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::draw(painter, name, QRectF(0, 0, side, side), size, Qt::white, weight);
    return image;
}

// Rows and columns holding ink, and how much ink there is.
struct Ink
{
    // Height and width count rows and columns with a pixel whose alpha exceeds 96; coverage sums
    // every pixel's alpha as a fraction of full, faint edges included.
    int height = 0;
    int width = 0;
    double coverage = 0;
};

Ink inkOf(const QImage &image)
{
    Ink ink;
    // Bounds start past the opposite edges, so an image with no pixel above the threshold leaves
    // bottom < top and right < left, and the checks below give 0 rather than a negative size. Ink
    // on rows 3 to 14 gives height 14 − 3 + 1 = 12.
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = alphaAt(image, x, y);
            ink.coverage += alpha / 255.0;
            // Only clearly inked pixels set the bounds, so a faint antialiased fringe doesn't add
            // a row or column.
            if (alpha > 96) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ink.height = bottom >= top ? bottom - top + 1 : 0;
    ink.width = right >= left ? right - left + 1 : 0;
    return ink;
}

} // namespace

class TestKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blurSpreadsSymmetricallyAndKeepsCoverage();
    void blurRadiusFollowsDevicePixelRatio();
    void blurBoxesMatchTheGaussianVariance_data();
    void blurBoxesMatchTheGaussianVariance();
    void angularGradientRunsClockwiseFromItsStartAngle();
    void ringsGradientMatchesStrokedCircles_data();
    void ringsGradientMatchesStrokedCircles();
    void timelineTicksOnlyWhileRunning();
    void everyUsedSymbolIsOneGlyphThatDrawsPixels();
    void unknownSymbolDrawsNothing();
    void symbolsAreAsHighAsTheirSize_data();
    void symbolsAreAsHighAsTheirSize();
    void outlinedAndLightSymbolsLookTheirPart();
    void fontWeightsComeFromTheFamilyThatHasThem();
    void bandedFillMatchesOneFill_data();
    void bandedFillMatchesOneFill();
};

void TestKit::blurSpreadsSymmetricallyAndKeepsCoverage()
{
    // A 2 × 2 opaque white block at columns and rows 20 and 21 of a 41-pixel square, blurred by
    // applyPixels with 3.
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setPixel(20, 20, qRgba(255, 255, 255, 255));
    image.setPixel(21, 20, qRgba(255, 255, 255, 255));
    image.setPixel(20, 21, qRgba(255, 255, 255, 255));
    image.setPixel(21, 21, qRgba(255, 255, 255, 255));
    GaussianBlur::applyPixels(image, 3);

    long total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            total += alphaAt(image, x, y);
    // Four opaque pixels' worth of coverage, give or take rounding.
    QVERIFY(qAbs(total - 4 * 255) < 4 * 255 * 0.1);
    // The block's centre is (20.5, 20.5), so (15, 20) and (26, 21) mirror each other, 5.5 and 0.5
    // away on each axis; equal alpha shows the spread is symmetric.
    QCOMPARE(alphaAt(image, 15, 20), alphaAt(image, 26, 21));
    // Alpha must fall steadily away from the block: at the block, 3 pixels out, 6 pixels out.
    QVERIFY(alphaAt(image, 20, 20) > alphaAt(image, 17, 20));
    QVERIFY(alphaAt(image, 17, 20) > alphaAt(image, 14, 20));
    // Premultiplied colour never exceeds its alpha.
    const QRgb edge = image.pixel(15, 20);
    QVERIFY(qRed(edge) <= qAlpha(edge));
    // Beyond three standard deviations and a bit nothing remains.
    QCOMPARE(alphaAt(image, 5, 20), 0);
}

// The blur radius is given in points: 4 must measure as 4 pixels at ratio 1 and 8 at ratio 2.
void TestKit::blurRadiusFollowsDevicePixelRatio()
{
    // The measured standard deviation of a blurred line, in pixels.
    auto measuredSigma = [](double ratio) {
        // Tall enough that the vertical pass leaves the middle row whole.
        QImage image(int(80 * ratio), int(80 * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        // The line's column; the image is square, so it also serves as the middle row sampled
        // after blurring.
        const int middle = image.width() / 2;
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(middle, y, qRgba(0, 0, 0, 255));
        GaussianBlur::apply(image, 4);
        double weight = 0;
        double moment = 0;
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(image.pixel(x, middle));
            weight += a;
            moment += a * (x - middle) * (x - middle);
        }
        // The square root of alpha's second moment around the line is the spread's standard
        // deviation in pixels.
        return std::sqrt(moment / weight);
    };
    QVERIFY(qAbs(measuredSigma(1) - 4) < 0.5);
    QVERIFY(qAbs(measuredSigma(2) - 8) < 0.8);
}

void TestKit::blurBoxesMatchTheGaussianVariance_data()
{
    QTest::addColumn<double>("sigma");
    QTest::newRow("small") << 1.2;
    QTest::newRow("record glow at 2x") << 24.0;
    QTest::newRow("odd") << 7.3;
}

void TestKit::blurBoxesMatchTheGaussianVariance()
{
    QFETCH(double, sigma);
    double variance = 0;
    // Each box width must be odd, so a box is symmetric around its pixel; a box of width w has
    // variance (w² − 1)/12, and boxes applied in turn add their variances. Three boxes of 7 give 3
    // × 48 / 12 = 12, a deviation of about 3.46.
    for (const int width : GaussianBlur::boxSizes(sigma)) {
        QVERIFY(width % 2 == 1);
        variance += (double(width) * width - 1) / 12;
    }
    // The combined deviation must be within 15% of the requested one.
    QVERIFY(qAbs(std::sqrt(variance) - sigma) / sigma < 0.15);
}

void TestKit::angularGradientRunsClockwiseFromItsStartAngle()
{
    // Red a quarter turn clockwise from a start at 3 o'clock lies at 6 o'clock (y grows down).
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Red occupies only a narrow band around a quarter of the turn, from 0.2 to 0.3; blue fills
    // the rest.
    const QGradientStops stops = {{0, Qt::blue}, {0.2, Qt::blue}, {0.25, Qt::red}, {0.3, Qt::blue}, {1, Qt::blue}};
    painter.fillRect(image.rect(), Gradients::angular(QPointF(50, 50), 0, stops));
    painter.end();
    // (50, 90) lies straight below the centre and (50, 10) straight above it, where blue must
    // dominate.
    QVERIFY(qRed(image.pixel(50, 90)) > 200);
    QVERIFY(qRed(image.pixel(50, 10)) < 50);

    // Starting at 90 degrees moves it on by a quarter turn, to 9 o'clock.
    image.fill(Qt::transparent);
    painter.begin(&image);
    painter.fillRect(image.rect(), Gradients::angular(QPointF(50, 50), 90, stops));
    painter.end();
    QVERIFY(qRed(image.pixel(10, 50)) > 200);
}

void TestKit::ringsGradientMatchesStrokedCircles_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("lineWidth");
    QTest::newRow("hairline at 2x") << 2.0 << 0.4;
    QTest::newRow("groove at 2x") << 2.0 << 0.65;
    QTest::newRow("thin at 1x") << 1.0 << 0.35;
    QTest::newRow("wider than a pixel") << 1.0 << 1.5;
}

void TestKit::ringsGradientMatchesStrokedCircles()
{
    QFETCH(double, ratio);
    QFETCH(double, lineWidth);
    // The largest ring, radius 31 plus its width, lies inside the 35-point circle filled with the
    // ring gradient, so no ring is cut off.
    const QPointF centre(40, 40);
    const QList<double> radii = {10, 17.5, 24.3, 31};
    auto render = [&](bool asGradient) {
        QImage image(int(80 * ratio), int(80 * ratio), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (asGradient) {
            QList<Gradients::Ring> rings;
            for (const double r : radii)
                rings.append({r, lineWidth, Qt::black});
            painter.setPen(Qt::NoPen);
            // The gradient is given 1/ratio, the size of one device pixel in points.
            painter.setBrush(Gradients::rings(centre, rings, 1 / ratio));
            painter.drawEllipse(centre, 35, 35);
        } else {
            painter.setPen(QPen(Qt::black, lineWidth));
            for (const double r : radii)
                painter.drawEllipse(centre, r, r);
        }
        return image;
    };
    auto coverage = [](const QImage &image, const QRect &area) {
        double sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                sum += qAlpha(image.pixel(x, y)) / 255.0;
        return sum;
    };
    const QImage strokes = render(false);
    const QImage gradient = render(true);
    const QRect whole = strokes.rect();
    // The rings cover their exact area, 2πr × width each (Qt's own thin strokes fall a
    // little short of it).
    double area = 0;
    for (const double r : radii)
        area += 2 * M_PI * r * lineWidth * ratio * ratio;
    // The gradient's total coverage must be within 5% of that exact area; the strokes are not held
    // to it.
    QVERIFY(qAbs(coverage(gradient, whole) / area - 1) < 0.05);
    // Each ring lies where its stroke does: compare one ring alone.
    const int ringY = int((40 - 17.5) * ratio);
    // A small window across the 17.5-point ring's top, 4 points wide around the centre column: at
    // ratio 2 it spans rows 42 to 48 around ringY 45, where no other ring reaches.
    const QRect band(int(38 * ratio), ringY - 3, int(4 * ratio), 7);
    QVERIFY(qAbs(coverage(gradient, band) / coverage(strokes, band) - 1) < 0.2);
}

void TestKit::timelineTicksOnlyWhileRunning()
{
    Testing::FakeClock clock;
    // A timeline asking for 30 frames a second on the fake clock; it starts paused, so advancing
    // time gives neither ticks nor timers.
    FrameTimeline timeline(clock, 1.0 / 30.0);
    QSignalSpy ticks(&timeline, &FrameTimeline::tick);

    QVERIFY(timeline.isPaused());
    clock.advance(1);
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(clock.activeTimerCount(), 0);

    timeline.setPaused(false);
    // 1/30 s is 33.3 ms; the timer runs at 34 ms, which keeps ticks at or under 30 a second.
    QCOMPARE(timeline.timerInterval(), 0.034);
    clock.advance(1.0 + 1e-6);
    // Never more than 30 a second; each tick carries the date it fired at.
    QCOMPARE(ticks.count(), 29);
    QVERIFY(qAbs(ticks.last().first().toDateTime().msecsTo(clock.now().addMSecs(-14))) <= 1);

    // A frame drawn for another reason in between: the next tick is a whole interval after it.
    clock.advance(0.010);
    timeline.restart();
    clock.advance(0.033);
    QCOMPARE(ticks.count(), 29);
    clock.advance(0.001);
    QCOMPARE(ticks.count(), 30);

    timeline.setPaused(true);
    QVERIFY(!timeline.isTicking());
    QCOMPARE(clock.activeTimerCount(), 0);
    timeline.restart(); // paused stays paused
    QCOMPARE(clock.activeTimerCount(), 0);
    clock.advance(5);
    QCOMPARE(ticks.count(), 30);
}

void TestKit::everyUsedSymbolIsOneGlyphThatDrawsPixels()
{
    // The counts must match, so a symbol added to the table without being listed here, or listed
    // without being added, fails.
    QCOMPARE(Symbols::names().size(), usedSymbols.size());
    for (const QString &name : usedSymbols) {
        const std::optional<QString> ligature = Symbols::ligature(name);
        QVERIFY2(ligature, qPrintable(name));

        // The ligature must shape to a single glyph of the icon font, not spelled-out letters.
        QTextLayout layout(*ligature, Symbols::font(24));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QVERIFY2(runs.first().glyphIndexes().size() == 1, qPrintable(name));
        QVERIFY2(runs.first().rawFont().familyName() == QLatin1String("Material Icons"), qPrintable(name));

        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Drawn at 20 on a 32-pixel square in DemiBold; pixels over half alpha count as ink, and
        // their horizontal span is tracked.
        Symbols::draw(painter, name, QRectF(0, 0, 32, 32), 20, Qt::white, QFont::DemiBold);
        painter.end();
        int inked = 0;
        int left = 32;
        int right = -1;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++inked;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY2(inked > 10, qPrintable(name));
        // One icon, not its name spelled out across the box.
        QVERIFY2(right - left < 28, qPrintable(name));
    }
}

void TestKit::symbolsAreAsHighAsTheirSize_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("size");
    // The header's, the tabs', the transport's and the drop zone's sizes.
    QTest::newRow("gearshape 13") << QStringLiteral("gearshape") << 13.0;
    QTest::newRow("paintpalette 13") << QStringLiteral("paintpalette") << 13.0;
    QTest::newRow("music.note 10") << QStringLiteral("music.note") << 10.0;
    QTest::newRow("tray 10") << QStringLiteral("tray") << 10.0;
    QTest::newRow("play.fill 19") << QStringLiteral("play.fill") << 19.0;
    QTest::newRow("forward.end.fill 19") << QStringLiteral("forward.end.fill") << 19.0;
    QTest::newRow("tray.and.arrow.down 25") << QStringLiteral("tray.and.arrow.down") << 25.0;
}

void TestKit::symbolsAreAsHighAsTheirSize()
{
    QFETCH(QString, symbol);
    QFETCH(double, size);
    const Ink ink = inkOf(drawnSymbol(symbol, size));
    // Height within 15% of the size: at 19 points the ink must measure between 16.15 and 21.85
    // pixels, so 17 to 21 pass.
    QVERIFY2(qAbs(ink.height - size) <= 0.15 * size,
             qPrintable(QStringLiteral("%1 at %2 pt is %3 px high").arg(symbol).arg(size).arg(ink.height)));
}

void TestKit::outlinedAndLightSymbolsLookTheirPart()
{
    // "pin" is an outline, "pin.fill" a solid pin of the same size.
    QVERIFY(Symbols::isOutlined(QStringLiteral("pin")));
    QVERIFY(!Symbols::isOutlined(QStringLiteral("pin.fill")));
    const Ink outline = inkOf(drawnSymbol(QStringLiteral("pin"), 24));
    const Ink filled = inkOf(drawnSymbol(QStringLiteral("pin.fill"), 24));
    // Same height within a pixel; the outline must carry under three quarters of the solid pin's
    // ink.
    QVERIFY(qAbs(outline.height - filled.height) <= 1);
    QVERIFY2(outline.coverage < 0.75 * filled.coverage,
             qPrintable(QStringLiteral("%1 against %2").arg(outline.coverage).arg(filled.coverage)));

    // A light symbol is thinner than a regular one, and just as large.
    const Ink regular = inkOf(drawnSymbol(QStringLiteral("tray.and.arrow.down"), 25));
    const Ink light = inkOf(drawnSymbol(QStringLiteral("tray.and.arrow.down"), 25, QFont::Light));
    // Light and regular heights may differ by 2 pixels; the light one must carry under 90% of the
    // regular one's ink.
    QVERIFY(qAbs(regular.height - light.height) <= 2);
    QVERIFY2(light.coverage < 0.9 * regular.coverage,
             qPrintable(QStringLiteral("%1 against %2").arg(light.coverage).arg(regular.coverage)));
}

void TestKit::fontWeightsComeFromTheFamilyThatHasThem()
{
    // Debian ships Quicksand as one family per weight.
    QCOMPARE(Fonts::face(QStringLiteral("Quicksand"), QFont::Medium).family, QStringLiteral("Quicksand Medium"));
    QCOMPARE(Fonts::face(QStringLiteral("Quicksand"), QFont::Light).family, QStringLiteral("Quicksand Light"));
    QCOMPARE(Fonts::face(QStringLiteral("Quicksand"), QFont::Normal).family, QStringLiteral("Quicksand"));
    // A missing family is asked for as it is, and the toolkit's fallback draws it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No Such Family")));
    QCOMPARE(Fonts::face(QStringLiteral("No Such Family"), QFont::Medium).family, QStringLiteral("No Such Family"));

    // The stems of a lower-case "l" at 40 points grow with the weight.
    auto stem = [](QFont::Weight weight) {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(Fonts::font(40, weight, FontDesign::Rounded));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, 60, 60), Qt::AlignCenter, QStringLiteral("l"));
        painter.end();
        double width = 0;
        for (int x = 0; x < image.width(); ++x)
            width += alphaAt(image, x, 30) / 255.0;
        return width;
    };
    const double light = stem(QFont::Light);
    const double regular = stem(QFont::Normal);
    const double medium = stem(QFont::Medium);
    // Light must be thinner than regular, and medium wider than regular by more than 0.4 pixels.
    QVERIFY2(light < regular && regular + 0.4 < medium,
             qPrintable(QStringLiteral("stems %1, %2, %3").arg(light).arg(regular).arg(medium)));
}

void TestKit::unknownSymbolDrawsNothing()
{
    // Lookup is case-sensitive: "Music.note" is not "music.note".
    QVERIFY(!Symbols::ligature(QStringLiteral("Music.note")));
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Symbols::draw(painter, QStringLiteral("no.such.symbol"), QRectF(0, 0, 32, 32), 24, Qt::white);
    painter.end();
    // An unknown name must leave the image pixel for pixel transparent, compared with a freshly
    // filled blank.
    QCOMPARE(image, [] {
        QImage blank(32, 32, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());
}

void TestKit::bandedFillMatchesOneFill_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<int>("bands");
    // Columns: device pixel ratio, the ellipse's bounds in points, and how many bands
    // RowBands::fill must call the painting back for. Fractional bounds put band edges between
    // pixels.
    QTest::newRow("one band") << 1.0 << QRectF(3.5, 2.25, 90, 60) << 1;
    QTest::newRow("rows not a multiple of a band") << 1.0 << QRectF(3.5, 2.25, 150, 140.5) << 3;
    QTest::newRow("two pixels a point") << 2.0 << QRectF(0.75, 1.5, 100, 70.25) << 3;
}

void TestKit::bandedFillMatchesOneFill()
{
    QFETCH(double, ratio);
    QFETCH(QRectF, bounds);
    QFETCH(int, bands);
    // An anti-aliased gradient shape: any seam, overlap or missing row between bands shows.
    QPainterPath shape;
    shape.addEllipse(bounds);
    const QBrush brush = Gradients::radial(bounds.center(), bounds.width() / 2, {{0, Qt::red}, {1, QColor(0, 0, 255, 40)}});
    const auto render = [&](bool banded, int *calls) {
        QImage image(QSize(110, 150) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto fill = [&](QPainter &band) {
            // Counts the calls; setting opacity inside the callback shows whether each band starts
            // from the outer painter's state.
            ++*calls;
            band.setOpacity(0.7);
            band.fillPath(shape, brush);
        };
        if (banded)
            RowBands::fill(painter, bounds, fill);
        else
            fill(painter);
        *calls += painter.opacity() == 1.0 ? 0 : 1000; // each band starts from the same state
        return image;
    };
    int once = 0;
    int banded = 0;
    // QImage comparison is exact, so the banded image must match the single fill pixel for pixel.
    QCOMPARE(render(true, &banded), render(false, &once));
    QCOMPARE(banded, bands);
}

TAVELIN_TEST_MAIN(TestKit)
#include "tst_kit.moc"
