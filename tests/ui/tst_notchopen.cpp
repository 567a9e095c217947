// The card while it opens: its content grows with it and never shows outside its outline.
#include "CardFixture.h"
#include "TestMain.h"
#include "core/Model.h"
#include "ui/CardContent.h"
#include "ui/kit/Spring.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// One pixel per point, so pixel and point coordinates coincide.
constexpr double Scale = 1;

QImage rendered(QWidget &view)
{
    QImage image((QSizeF(view.size()) * Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels the content adds to the card that lie outside the card's outline, beyond a pixel of
// anti-aliasing.
int strayPixels(NotchView &view)
{
    // Renders with and without the content. Only pixels that differ are the content's, and showing
    // it again keeps it for the next frames.
    const QImage withContent = rendered(view);
    view.content()->hide();
    const QImage without = rendered(view);
    view.content()->show();
    const QPainterPath outline = view.frame().cardPath();
    QPainterPathStroker edge;
    // A 2-point stroke widens the outline by one pixel on each side, the allowed antialiasing
    // fringe.
    edge.setWidth(2 / Scale);
    const QPainterPath allowed = outline.united(edge.createStroke(outline));
    int stray = 0;
    for (int y = 0; y < withContent.height(); ++y) {
        for (int x = 0; x < withContent.width(); ++x) {
            if (withContent.pixel(x, y) == without.pixel(x, y))
                continue;
            // Each differing pixel is tested at its centre.
            if (!allowed.contains(QPointF((x + 0.5) / Scale, (y + 0.5) / Scale)))
                ++stray;
        }
    }
    return stray;
}

SpringAnimation *expansionOf(NotchView &view)
{
    // The first SpringAnimation directly under the view is taken as the expansion; a null result
    // fails the QVERIFY that follows.
    return view.findChild<SpringAnimation *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestNotchOpen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contentStaysInsideTheGrowingCard_data();
    void contentStaysInsideTheGrowingCard();
    void tintFromThePreferencesIsShownWithinTheSlidersRange_data();
    void tintFromThePreferencesIsShownWithinTheSlidersRange();
};

void TestNotchOpen::contentStaysInsideTheGrowingCard_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("changeAppearance");
    QTest::newRow("Focus") << QStringLiteral("Focus") << false;
    QTest::newRow("Music") << QStringLiteral("Music") << false;
    QTest::newRow("Focus, appearance and theme changed while opening") << QStringLiteral("Focus") << true;
}

void TestNotchOpen::contentStaysInsideTheGrowingCard()
{
    QFETCH(QString, page);
    QFETCH(bool, changeAppearance);
    // Motion stays on so that the spring actually runs.
    CardFixture card(std::nullopt, /*reduceMotion=*/false);
    card.model->setManualSelection(true);
    card.model->setSelected(page);
    card.model->setExpanded(true);
    SpringAnimation *expansion = expansionOf(*card.view);
    QVERIFY(expansion);
    QVERIFY(expansion->isRunning());
    QVERIFY(expansion->duration() > 200);

    // Every third frame of the spring, stepped on the card's clock.
    int frames = 0;
    int at = 0;
    // Steps at 16, 64, 112… ms, 48 ms apart; the clock advances by the gap since the last step, in
    // seconds.
    for (int ms = 16; ms < expansion->duration(); ms += 48) {
        card.platform.clock.advance((ms - at) / 1000.0);
        at = ms;
        QApplication::processEvents();
        // Only the step at 208 ms falls in this window, so the theme changes once, midway through
        // opening.
        if (changeAppearance && ms >= 200 && ms < 250) {
            card.model->setTheme(QStringLiteral("Light"));
            card.model->setThemeID(QStringLiteral("ember"));
            QApplication::processEvents();
        }
        // Frames with expansion below 0.02 are skipped.
        if (card.view->frame().expansion < 0.02)
            continue;
        ++frames;
        const int stray = strayPixels(*card.view);
        QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 pixels outside the card at %2 ms (expansion %3)")
                                            .arg(stray)
                                            .arg(ms)
                                            .arg(card.view->frame().expansion)));
    }
    QVERIFY(frames >= 4);
    // Advancing past the duration plus one frame interval ends the spring, which must settle at
    // exactly 1.
    card.platform.clock.advance((expansion->duration() - at) / 1000.0 + SpringAnimation::FrameInterval);
    QVERIFY(!expansion->isRunning());
    QApplication::processEvents();
    QCOMPARE(card.view->frame().expansion, 1.0);
    QCOMPARE(strayPixels(*card.view), 0);
}

void TestNotchOpen::tintFromThePreferencesIsShownWithinTheSlidersRange_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("shown");
    // A stored tint outside the slider is clamped to its ends, 0.05 and 0.8.
    QTest::newRow("inside") << 0.42 << 0.42;
    QTest::newRow("below") << -3.0 << 0.05;
    QTest::newRow("above") << 7.5 << 0.8;
}

void TestNotchOpen::tintFromThePreferencesIsShownWithinTheSlidersRange()
{
    QFETCH(double, stored);
    QFETCH(double, shown);
    CardFixture card;
    card.model->setGlassTint(stored);
    card.expand();
    QVERIFY(card.view->frame().glass);
    QCOMPARE(card.view->frame().glass->tint, shown);
}

TAVELIN_TEST_MAIN(TestNotchOpen)
#include "tst_notchopen.moc"
