/*
 * Checks the notch's geometry and painting without any window. Two helpers build a collapsed
 * 152×32 bar and an expanded 700×462 panel on the "ember" theme. Each test either checks the
 * frame's computed card rectangle and hit region, or paints the frame into a transparent image
 * with paintNotch and samples its pixels. NotchFrame is copied by value, so each test copies a
 * helper's frame and changes only the fields it is about. Colour checks allow a tolerance because
 * antialiasing blends strokes and text with the black fill.
 */
#include "TestMain.h"
#include "ui/NotchFrame.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Tavelin;

namespace {

NotchFrame collapsedFrame()
{
    NotchFrame frame;
    frame.panelSize = QSizeF(152, 32);
    frame.compactWidth = 152;
    frame.compactHeight = 32;
    frame.theme = NotchTheme::lookup(QStringLiteral("ember"));
    return frame;
}

NotchFrame expandedFrame()
{
    // Keeps the 152×32 compact size from the collapsed frame, so at expansion 0 the card still
    // starts from the bar while the panel is already full size.
    NotchFrame frame = collapsedFrame();
    frame.panelSize = QSizeF(700, 462);
    frame.expanded = true;
    frame.expansion = 1;
    return frame;
}

QImage render(const NotchFrame &frame)
{
    // The image takes the panel's size, so pixel coordinates equal frame coordinates. The
    // transparent fill lets tests read alpha 0 wherever nothing was painted.
    QImage image(frame.panelSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintNotch(painter, frame);
    return image;
}

// Scans the rectangle inclusively: QRect(14, 4, 18, 24) covers x 14..31 and y 4..27. It returns on
// the first pixel whose red, green and blue each differ from the colour by less than 24. Alpha is
// ignored.
bool containsColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) < 24 && qAbs(pixel.green() - colour.green()) < 24
                && qAbs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    }
    return false;
}

} // namespace

class NotchFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardGrowsFromTheBarToTheCard()
    {
        NotchFrame frame = expandedFrame();
        frame.expansion = 0;
        // The bar is centred in the 700-wide panel, (700 − 152) / 2 = 274; the full card is (700 −
        // 620) / 2 = 40.
        QCOMPARE(frame.cardRect(), QRectF(274, 0, 152, 32));
        frame.expansion = 1;
        QCOMPARE(frame.cardRect(), QRectF(40, 0, 620, 410));
        frame.expansion = 1.05; // spring overshoot stays centred
        QCOMPARE(frame.cardRect().center().x(), 350.0);
    }

    void hitRegionFollowsTheOutline()
    {
        const QRegion bar = collapsedFrame().hitRegion();
        // The top corners are square, so (0, 0) counts as part of the bar.
        QVERIFY(bar.contains(QPoint(76, 16)));
        QVERIFY(bar.contains(QPoint(0, 0)));
        QVERIFY(!bar.contains(QPoint(0, 31))); // rounded bottom corner

        const QRegion card = expandedFrame().hitRegion();
        QVERIFY(card.contains(QPoint(350, 200)));
        // The card's left edge is at x 40, so x 20 lies in the margin; y 430 lies below the card's
        // bottom at 410.
        QVERIFY(!card.contains(QPoint(20, 200)));  // the panel's side margin
        QVERIFY(!card.contains(QPoint(350, 430))); // below the card
        QVERIFY(!card.contains(QPoint(45, 400)));  // outside the rounded corner

        // While the card shrinks inside the still-large panel, only the bar takes clicks.
        NotchFrame closing = expandedFrame();
        // The panel stays 700×462 at expansion 1 but is no longer expanded, so only the bar's
        // rectangle (x 274..425, y 0..31) takes clicks.
        closing.expanded = false;
        QVERIFY(!closing.hitRegion().contains(QPoint(350, 200)));
        QVERIFY(closing.hitRegion().contains(QPoint(350, 10)));
    }

    void idleBarIsBlackWithSparkles()
    {
        const QImage image = render(collapsedFrame());
        QCOMPARE(image.pixelColor(76, 16), QColor(Qt::black));
        QCOMPARE(image.pixelColor(0, 31).alpha(), 0);
        // The sparkle area sits at the bar's left, x 14..31 and y 4..27, sampled for the theme's
        // primary colour.
        QVERIFY(containsColour(image, QRect(14, 4, 18, 24), collapsedFrame().theme.primary));
    }

    void runningTimerShowsTheCountdown()
    {
        NotchFrame frame = collapsedFrame();
        frame.timerRunning = true;
        frame.timerText = QStringLiteral("24:59");
        const QImage image = render(frame);
        // x 90..137 is the right part of the 152-wide bar, where the countdown text is drawn.
        QVERIFY(containsColour(image, QRect(90, 4, 48, 24), frame.theme.primary));
    }

    void expandedCardHasAShadowAndClearMargins()
    {
        const QImage image = render(expandedFrame());
        QCOMPARE(image.pixelColor(350, 200), QColor(Qt::black));
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        // The card ends at y 410, so y 414 falls in its shadow, while y 460, near the panel's
        // bottom, is past it.
        QVERIFY(image.pixelColor(350, 414).alpha() > 0);  // shadow below the card
        QCOMPARE(image.pixelColor(350, 460).alpha(), 0);
    }

    void targetedCardIsOutlinedInTheThemeColour()
    {
        // Along the card's bottom edge the 1-point line is blended with the black fill:
        // look for the theme's warm tint rather than its exact colour.
        auto reddest = [](const QImage &image) {
            // Rows 409 and 410 straddle the card's bottom edge. Taking the largest red value over
            // x 300..399 finds the outline wherever antialiasing put it.
            int red = 0;
            for (int x = 300; x < 400; ++x)
                red = std::max({red, image.pixelColor(x, 409).red(), image.pixelColor(x, 410).red()});
            return red;
        };
        NotchFrame frame = expandedFrame();
        frame.dark = false; // no faint white rim
        QVERIFY(reddest(render(frame)) < 20);
        frame.targeted = true;
        QVERIFY(reddest(render(frame)) > 100);
    }
};

TAVELIN_TEST_MAIN(NotchFrameTest)
#include "tst_notchframe.moc"
