// The panel's window on a real X server: which part takes clicks, sent only when it changes, and
// when the pointer is on that part, from the server's own enter and leave events.
#include "DesktopDriver.h"
#include "TestMain.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11PanelSurface.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <xcb/shape.h>

using namespace Tavelin;
using namespace Tavelin::Testing;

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

// Puts the pointer somewhere at once, as a tablet or a remote desktop does: no device motion.
void warpPointer(int x, int y)
{
    xcb_connection_t *c = X11::connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    xcb_flush(c);
}

// A panel window at (100, 0), 300 × 200, whose bar (20, 0, 152, 32) takes clicks.
struct Panel
{
    Panel()
    {
        window.setGeometry(100, 0, 300, 200);
        X11PanelSurface::prepareWindow(&window);
        surface = std::make_unique<X11PanelSurface>(&window);
        surface->setInputRegion(bar);
        surface->setIgnoresMouseEvents(false);
        window.show();
    }

    const QRegion bar{QRect(20, 0, 152, 32)};
    QWidget window{nullptr, Qt::Tool | Qt::FramelessWindowHint};
    std::unique_ptr<X11PanelSurface> surface;
};

} // namespace

class X11PanelSurfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { warpPointer(700, 700); }

    void inputShapeFollowsTheRegion()
    {
        Panel panel;
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        if (!qFuzzyCompare(panel.window.devicePixelRatioF(), 1.0))
            QSKIP("The test compares device pixels at a scale of 1");
        X11PanelSurface &surface = *panel.surface;
        QCOMPARE(inputShape(panel.window), panel.bar);

        surface.setIgnoresMouseEvents(true);
        QCOMPARE(inputShape(panel.window), QRegion());
        QCOMPARE(surface.appliedInputRegion(), QRegion());

        // A new outline while ignoring is kept and used once clicks are taken again.
        const QRegion card = QRegion(QRect(40, 0, 200, 150)) - QRegion(QRect(40, 140, 10, 10));
        surface.setInputRegion(card);
        QCOMPARE(inputShape(panel.window), QRegion());
        surface.setIgnoresMouseEvents(false);
        QCOMPARE(inputShape(panel.window), card);
    }

    void pointerIsOnTheSurfaceOnlyOverItsInputShape()
    {
        Panel panel;
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        X11PanelSurface &surface = *panel.surface;
        QSignalSpy entered(&surface, &PanelSurface::pointerEntered);
        QSignalSpy left(&surface, &PanelSurface::pointerLeft);

        warpPointer(200, 10); // the bar, reached without any device motion
        QTRY_COMPARE(entered.size(), 1);
        QVERIFY(surface.pointerInside());

        warpPointer(200, 100); // the window's transparent part
        QTRY_COMPARE(left.size(), 1);
        QVERIFY(!surface.pointerInside());

        // A region that grows under a still pointer, and one that takes no clicks at all.
        surface.setInputRegion(QRegion(0, 0, 300, 200));
        QTRY_COMPARE(entered.size(), 2);
        surface.setIgnoresMouseEvents(true);
        QTRY_COMPARE(left.size(), 2);
        surface.setIgnoresMouseEvents(false);
        QTRY_COMPARE(entered.size(), 3);

        // A window covering the panel has the pointer, although its position is on the panel.
        QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        cover.setGeometry(0, 0, 600, 50);
        warpPointer(200, 10);
        cover.show();
        QTRY_COMPARE(left.size(), 3);
        cover.hide();
        QTRY_COMPARE(entered.size(), 4);
    }

    void pointerKnownAtStart()
    {
        Panel first;
        QVERIFY(QTest::qWaitForWindowExposed(&first.window));
        warpPointer(200, 10);
        QTRY_VERIFY(first.surface->pointerInside());
        // A second surface for a window that already has the pointer asks the server once.
        X11PanelSurface second(&first.window);
        QVERIFY(second.pointerInside());
    }

    void aDragOverTheWindowCountsAsThePointerOnIt()
    {
        // While another program drags, the X server reports the pointer to that program alone.
        Panel panel;
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        QWindow *window = panel.window.windowHandle();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
        QDragEnterEvent enter(QPoint(200, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QVERIFY(panel.surface->pointerInside());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        QVERIFY(!panel.surface->pointerInside());
    }

    void aButtonHeldOnTheBarKeepsItUntilReleasedElsewhere()
    {
        // The press grabs the pointer for the app's connection: the leave comes with the release.
        Panel panel;
        QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
        warpPointer(200, 10);
        QTRY_VERIFY(panel.surface->pointerInside());
        QVERIFY(DesktopDriver::run(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                                    QStringLiteral("200"), QStringLiteral("400"), QStringLiteral("mouseup"),
                                    QStringLiteral("1")}));
        QTRY_VERIFY(!panel.surface->pointerInside());
    }
};

TAVELIN_TEST_MAIN(X11PanelSurfaceTest)
#include "tst_x11panelsurface.moc"
