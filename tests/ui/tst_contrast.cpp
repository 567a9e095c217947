// Legibility of the card: every text and symbol colour reaches the contrast text needs, over
// whatever lies behind the panel, in both appearances, every theme and every glass tint.
#include "CardShot.h"
#include "ShotOptions.h"
#include "TestMain.h"
#include "theme/NotchTheme.h"
#include "ui/kit/CardStyle.h"
#include "ui/kit/Contrast.h"
#include "ui/kit/TextSurroundings.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTest>

using namespace Tavelin;

namespace {

// Joins the TAVELIN_SOURCE_DIR environment variable with the shot tool's states folder and the
// given file name; the rendering test passes the result after --state.
QString stateFile(const QString &name)
{
    return qEnvironmentVariable("TAVELIN_SOURCE_DIR") + QStringLiteral("/tools/tavelin-shot/states/") + name;
}

// One text box's measure: the highest contrast ratio found and the two colours that gave it, which
// only feed the failure message; ratio stays 0 when the box holds no pixels.
struct Measured
{
    double ratio = 0;
    QColor text;
    QColor background;
};

// The background is the colour most of the box shows (the glass, or a button's capsule); the
// text's colour is the pixel that stands out most from it, a stem's core at this scale.
Measured measure(const QImage &image, const QRectF &points, double scale)
{
    // Scales the rectangle from points to pixels, rounds it outward to whole pixels and clips it
    // to the image so pixel() never reads past an edge; at scale 2, points (10, 5, 20 × 8) become
    // pixels (20, 10, 40 × 16).
    const QRect box = QRectF(points.topLeft() * scale, points.size() * scale).toAlignedRect().intersected(image.rect());
    struct Bin
    {
        int count = 0;
        double r = 0, g = 0, b = 0;
    };
    QHash<int, Bin> bins;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Keys each pixel by the top five bits of each channel, a 15-bit key, so pixels a few
            // levels apart land together: (200, 200, 200) and (205, 202, 207) both give 25, 25,
            // 25. Each bin also sums its channels, so the background is later the bin's mean
            // rather than any one pixel.
            Bin &bin = bins[(qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | (qBlue(pixel) >> 3)];
            ++bin.count;
            bin.r += qRed(pixel);
            bin.g += qGreen(pixel);
            bin.b += qBlue(pixel);
        }
    }
    // Strict greater-than keeps the first of equally large bins, in QHash's unspecified order.
    Bin mode;
    for (const Bin &bin : std::as_const(bins)) {
        if (bin.count > mode.count)
            mode = bin;
    }
    Measured result;
    // A box wholly outside the image leaves no bins; returning ratio 0 then fails any goal.
    if (mode.count == 0)
        return result;
    result.background = QColor(int(mode.r / mode.count), int(mode.g / mode.count), int(mode.b / mode.count));
    // Second pass: the pixel with the highest contrast against that background stands for the
    // text, so only the strongest pixel of a stroke has to reach the goal and antialiased edges
    // don't pull the measure down.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = QColor::fromRgb(image.pixel(x, y));
            const double ratio = Contrast::ratio(pixel, result.background);
            if (ratio > result.ratio) {
                result.ratio = ratio;
                result.text = pixel;
            }
        }
    }
    return result;
}

} // namespace

// Three checks of legibility: the contrast formulas on known colours, each theme's text tones
// against the colours listed around them, and measured pixels of rendered card pages.
class TestContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrastFollowsTheGuidelines();
    void textShadesReachTheGoalOnEveryTheme();
    void everyTextOfTheCardIsLegible_data();
    void everyTextOfTheCardIsLegible();
};

void TestContrast::contrastFollowsTheGuidelines()
{
    // Black on white is the top of the scale, 21:1; comparing ten times the ratio after rounding
    // absorbs floating-point error.
    QCOMPARE(qRound(Contrast::ratio(Qt::black, Qt::white) * 10), 210);
    QCOMPARE(Contrast::ratio(Qt::white, Qt::white), 1.0);
    // The orange warning on the light glass, as first drawn: well under the goal.
    QVERIFY(Contrast::ratio(QColor(255, 149, 0), CardStyle::materialColor(false)) < 2.2);
    // The large-text threshold: 18 points regular or 14 points bold count as large, 17 points
    // regular does not.
    QVERIFY(Contrast::isLargeText(18, false));
    QVERIFY(Contrast::isLargeText(14, true));
    QVERIFY(!Contrast::isLargeText(17, false));
    // A shade keeps its hue.
    const QColor mint(105, 245, 193);
    const QColor shade = Contrast::legible(mint, Qt::white, Contrast::TextRatio);
    QVERIFY(Contrast::ratio(shade, Qt::white) >= Contrast::TextRatio);
    QVERIFY(qAbs(shade.hslHue() - mint.hslHue()) <= 2);
}

// Needs no rendering: each tone's colour is checked against every background textSurroundings
// lists for that tone and style, for all themes in both appearances, and a failure names theme,
// appearance, tone number, background and ratio.
void TestContrast::textShadesReachTheGoalOnEveryTheme()
{
    for (const bool dark : {true, false}) {
        for (const NotchTheme &theme : NotchTheme::all()) {
            const CardStyle style(dark, theme);
            for (const Tone tone : {Tone::Foreground, Tone::Secondary, Tone::Accent, Tone::Warning}) {
                for (const QColor &background : textSurroundings(style, tone)) {
                    const double ratio = Contrast::ratio(style.color(tone), background);
                    QVERIFY2(ratio >= Contrast::TextRatio,
                             qPrintable(QStringLiteral("%1 %2, tone %3 on %4: %5:1")
                                            .arg(theme.id, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                            .arg(int(tone))
                                            .arg(background.name())
                                            .arg(ratio, 0, 'f', 2)));
                }
            }
            // Fills keep the theme's own colour.
            QCOMPARE(style.fill(Tone::Accent), theme.primary);
        }
    }
}

void TestContrast::everyTextOfTheCardIsLegible_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("tint");
    QTest::addColumn<bool>("blur");
    QTest::addColumn<QString>("over");

    // Nine pages times two appearances times five glasses make 90 rows. The Settings page has no
    // state file; its empty name makes the test leave out --state.
    const QList<std::pair<QString, QString>> pages = {
        {QStringLiteral("music-error.json"), QStringLiteral("Music")},
        {QStringLiteral("music-controls.json"), QStringLiteral("Music")},
        {QStringLiteral("focus-running.json"), QStringLiteral("Focus")},
        {QStringLiteral("projects.json"), QStringLiteral("Projects")},
        {QStringLiteral("shelf.json"), QStringLiteral("Shelf")},
        {QStringLiteral("bar-page-error.json"), QStringLiteral("Bar")},
        {QStringLiteral("themes.json"), QStringLiteral("Themes")},
        {QString(), QStringLiteral("Settings")},
        {QStringLiteral("no-modules.json"), QStringLiteral("Home")},
    };
    struct Glass
    {
        const char *theme;
        double tint;
        bool blur;
        const char *over;
    };
    // The palest and the most saturated themes, the tint's ends, each backdrop, with and
    // without a blur behind the glass.
    const Glass glasses[] = {
        {"aurora", 0.05, true, "white"}, {"sunset", 0.8, true, "black"}, {"glacier", 0.3, true, "text"},
        {"matcha", 0.05, false, "text"}, {"ocean", 0.8, false, "white"},
    };
    for (const auto &[state, page] : pages) {
        for (const bool dark : {true, false}) {
            for (const Glass &glass : glasses) {
                // Row names use the state file's name up to its first dot, e.g. "music-error" for
                // music-error.json; Settings rows get an empty field there.
                QTest::addRow("%s %s %s %s tint %.2f %s over %s", qPrintable(page), qPrintable(state.section(u'.', 0, 0)),
                              dark ? "dark" : "light", glass.theme,
                              glass.tint, glass.blur ? "blurred" : "opaque", glass.over)
                    << state << page << dark << QString::fromLatin1(glass.theme) << glass.tint << glass.blur
                    << QString::fromLatin1(glass.over);
            }
        }
    }
}

void TestContrast::everyTextOfTheCardIsLegible()
{
    QFETCH(QString, state);
    QFETCH(QString, page);
    QFETCH(bool, dark);
    QFETCH(QString, theme);
    QFETCH(double, tint);
    QFETCH(bool, blur);
    QFETCH(QString, over);

    // Builds a shot command line and parses it with ShotOptions::parse, so an option the parser
    // rejects fails the row with the parser's own error; --scale 2 draws two pixels per point.
    QStringList arguments{QStringLiteral("card"), QStringLiteral("--out"), QStringLiteral("unused.png"),
                          QStringLiteral("--page"), page, dark ? QStringLiteral("--dark") : QStringLiteral("--light"),
                          QStringLiteral("--theme"), theme, QStringLiteral("--tint"), QString::number(tint),
                          QStringLiteral("--over"), over, QStringLiteral("--scale"), QStringLiteral("2")};
    if (blur)
        arguments << QStringLiteral("--blur-behind");
    if (!state.isEmpty())
        arguments << QStringLiteral("--state") << stateFile(state);
    QString error;
    const std::optional<ShotOptions> options = ShotOptions::parse(arguments, &error);
    QVERIFY2(options, qPrintable(error));
    QList<CardShot::ShownText> texts;
    // Converting to RGB32 drops alpha, so each pixel measure reads is a plain opaque colour.
    const QImage image = CardShot::render(*options, &error, &texts).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // At least three shown texts, so a render that lists almost nothing can't pass the loop below
    // vacuously.
    QVERIFY(texts.size() >= 3);

    for (const CardShot::ShownText &text : std::as_const(texts)) {
        const Measured measured = measure(image, text.rect, options->scale);
        // Each text is judged by its own goal: large text, by its point size and weight, needs
        // only LargeTextRatio.
        const double goal = Contrast::isLargeText(text.pointSize, text.bold) ? Contrast::LargeTextRatio : Contrast::TextRatio;
        QVERIFY2(measured.ratio >= goal,
                 qPrintable(QStringLiteral("\"%1\" (%2 pt): %3 on %4 is %5:1, under %6:1")
                                .arg(text.text.left(40))
                                .arg(text.pointSize)
                                .arg(measured.text.name(), measured.background.name())
                                .arg(measured.ratio, 0, 'f', 2)
                                .arg(goal)));
    }
}

TAVELIN_TEST_MAIN(TestContrast)
#include "tst_contrast.moc"
