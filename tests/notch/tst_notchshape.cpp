/*
 * Checks NotchShape's corner radii and the outline path built from them. The path must start and
 * end at the origin, span exactly the given rect and leave out the rounded bottom corners.
 * Zero-height rects are included to show that a flat shape gets zero radii and still yields a
 * closed path.
 */
#include "TestMain.h"
#include "notch/NotchShape.h"

#include <QTest>

using namespace Tavelin;

class NotchShapeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void radii_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("shoulder");
        QTest::addColumn<double>("bottom");
        QTest::newRow("card") << QRectF(0, 0, 620, 410) << 14.0 << 26.0;
        // A 20-high rect brings both radii down to 10, and a flat one down to 0.
        QTest::newRow("short") << QRectF(0, 0, 100, 20) << 10.0 << 10.0;
        QTest::newRow("flat") << QRectF(0, 0, 100, 0) << 0.0 << 0.0;
    }

    void radii()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, shoulder);
        QFETCH(double, bottom);
        QCOMPARE(NotchShape::shoulderRadius(rect), shoulder);
        QCOMPARE(NotchShape::bottomRadius(rect), bottom);
    }

    void pathIsClosedFromTheOrigin()
    {
        for (const QRectF &rect : {QRectF(0, 0, 620, 410), QRectF(0, 0, 152, 20), QRectF(0, 0, 80, 0)}) {
            const QPainterPath path = NotchShape::path(rect);
            QCOMPARE(path.elementAt(0).x, 0.0);
            QCOMPARE(path.elementAt(0).y, 0.0);
            const QPainterPath::Element last = path.elementAt(path.elementCount() - 1);
            QCOMPARE(QPointF(last.x, last.y), QPointF(0, 0));
            // No curve may bulge outside the rect.
            QCOMPARE(path.boundingRect(), QRectF(0, 0, rect.width(), rect.height()));
        }
    }

    void outlineExcludesTheCorners()
    {
        const QPainterPath card = NotchShape::path(QRectF(0, 0, 620, 410));
        QVERIFY(card.contains(QPointF(310, 200)));
        // The top edge covers the full width, while lower down the side sits further in than x =
        // 5.
        QVERIFY(card.contains(QPointF(13, 0.5)));         // the top edge spans the full width
        QVERIFY(!card.contains(QPointF(5, 200)));         // left of the inset side
        // Within the 26-point bottom radius (16, 408) falls outside the curve, yet (40, 408) is
        // past it and inside.
        QVERIFY(!card.contains(QPointF(16, 408)));        // bottom-left rounded corner
        QVERIFY(!card.contains(QPointF(604, 408)));       // bottom-right rounded corner
        QVERIFY(card.contains(QPointF(40, 408)));
    }
};

TAVELIN_TEST_GUILESS_MAIN(NotchShapeTest)
#include "tst_notchshape.moc"
