// The panel's input shape on a real X server: what takes clicks, and only sent when it changes.
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11PanelSurface.h"

#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <xcb/shape.h>

using namespace Tavelin;

namespace {

QRegion inputShape(QWidget &window)
{
    xcb_connection_t *c = X11::connection();
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, window.winId(), XCB_SHAPE_SK_INPUT), nullptr);
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t *rectangles = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        region += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    std::free(reply);
    return region;
}

} // namespace

class X11PanelSurfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputShapeFollowsTheHitRegion()
    {
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window.setGeometry(100, 0, 300, 200);
        X11PanelSurface::prepareWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!qFuzzyCompare(window.devicePixelRatioF(), 1.0))
            QSKIP("The test compares device pixels at a scale of 1");

        X11PanelSurface surface(&window);
        const QRegion bar(QRect(20, 0, 152, 32));
        surface.setInputRegion(bar);
        surface.setIgnoresMouseEvents(false);
        QCOMPARE(inputShape(window), bar);

        surface.setIgnoresMouseEvents(true);
        QCOMPARE(inputShape(window), QRegion());
        QCOMPARE(surface.appliedInputRegion(), QRegion());

        // A new outline while ignoring is kept and used once clicks are taken again.
        const QRegion card = QRegion(QRect(40, 0, 200, 150)) - QRegion(QRect(40, 140, 10, 10));
        surface.setInputRegion(card);
        QCOMPARE(inputShape(window), QRegion());
        surface.setIgnoresMouseEvents(false);
        QCOMPARE(inputShape(window), card);
    }
};

QTEST_MAIN(X11PanelSurfaceTest)
#include "tst_x11panelsurface.moc"
