// Whether the compositor blurs behind windows, followed live on a real X server.
#include "TestMain.h"
#include "platform/linux/X11BlurSupport.h"
#include "platform/linux/X11Connection.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;

namespace {

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(X11::connection())).data->root;
}

// What the blur effect does when it loads and unloads: a property of its name on the root window.
void announceBlur(bool loaded)
{
    xcb_connection_t *c = X11::connection();
    const xcb_atom_t atom = X11::atom(X11BlurSupport::PropertyName);
    if (loaded) {
        const uint32_t none = 0;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, rootWindow(), atom, XCB_ATOM_CARDINAL, 32, 1, &none);
    } else {
        xcb_delete_property(c, rootWindow(), atom);
    }
    xcb_flush(c);
}

} // namespace

class X11BlurSupportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheCompositorsAnnouncement()
    {
        if (!X11::connection())
            QSKIP("needs an X server");
        announceBlur(false);
        X11BlurSupport support;
        QVERIFY(!support.isAvailable());
        QSignalSpy changes(&support, &X11BlurSupport::availableChanged);

        announceBlur(true);
        QVERIFY(changes.wait());
        QVERIFY(support.isAvailable());
        // Present from the start.
        QVERIFY(X11BlurSupport().isAvailable());

        announceBlur(false);
        QVERIFY(changes.wait());
        QVERIFY(!support.isAvailable());
        QCOMPARE(changes.count(), 2);
    }
};

TAVELIN_TEST_MAIN(X11BlurSupportTest)
#include "tst_x11blursupport.moc"
