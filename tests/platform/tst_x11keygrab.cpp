// Grabs key combinations on the test session's X server and presses them with xdotool.
#include "DesktopDriver.h"
#include "TestMain.h"
#include "platform/linux/PortalGlobalShortcut.h"
#include "platform/linux/X11KeyGrab.h"
#include "platform/linux/X11Keysyms.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Not the app's default, which an app started by another test may hold at the same time.
const QKeyCombination MetaCtrlSpace(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_Space);

// Sends the keys to the X server through xdotool; true only when DesktopDriver::run yields a
// value, and every caller wraps it in QVERIFY so a press that did not run stops the test.
bool press(const QString &keys)
{
    return DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
}

} // namespace

class X11KeyGrabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt keys against the X keysyms expected for them; a 0 keysym means none, because
    // keysymsOfQtKeys turns an empty result into 0 through value_or.
    void keysymsOfQtKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("keysym");
        QTest::newRow("space") << int(Qt::Key_Space) << 0x20u;
        // Qt::Key_T carries the upper-case letter's code, yet the expected keysym is the
        // lower-case character.
        QTest::newRow("letter, lower case") << int(Qt::Key_T) << uint('t');
        QTest::newRow("digit") << int(Qt::Key_5) << uint('5');
        QTest::newRow("accented letter") << int(Qt::Key_Adiaeresis) << 0xe4u;
        QTest::newRow("function key") << int(Qt::Key_F12) << 0xffc9u;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0xff55u;
        QTest::newRow("media play") << int(Qt::Key_MediaPlay) << 0x1008ff14u;
        // Launch0 has no keysym; the same key makes grabbing fail in
        // keysThatCannotBeGrabbedSayWhy.
        QTest::newRow("no X11 key") << int(Qt::Key_Launch0) << 0u;
    }

    void keysymsOfQtKeys()
    {
        QFETCH(int, key);
        QFETCH(uint, keysym);
        QCOMPARE(X11::keysymForKey(key).value_or(0), keysym);
    }

    void portalTriggersNameKeysAsXkbDoes_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("trigger");
        // The portal's names differ from Qt's: Meta becomes LOGO, the modifiers are not in the
        // sequence's order, and the key keeps its keysym name, e.g. a lower-case letter.
        QTest::newRow("the default") << QStringLiteral("Meta+Alt+Space") << QStringLiteral("ALT+LOGO+space");
        QTest::newRow("a letter") << QStringLiteral("Ctrl+Shift+K") << QStringLiteral("CTRL+SHIFT+k");
        QTest::newRow("a function key") << QStringLiteral("Ctrl+F5") << QStringLiteral("CTRL+F5");
        QTest::newRow("a media key alone") << QStringLiteral("Media Play") << QStringLiteral("XF86AudioPlay");
    }

    void portalTriggersNameKeysAsXkbDoes()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, trigger);
        const QKeySequence keys = QKeySequence::fromString(sequence, QKeySequence::PortableText);
        // Each row's sequence holds one combination, so keys[0] is all of it.
        QCOMPARE(PortalGlobalShortcut::triggerFor(keys[0]), trigger);
    }

    void pressesArriveWhateverLockIsOn()
    {
        X11KeyGrab grab;
        QSignalSpy pressed(&grab, &X11KeyGrab::pressed);
        // An empty message means the grab succeeded; any other text says why not.
        QCOMPARE(grab.grab(MetaCtrlSpace), QString());
        QVERIFY(grab.isGrabbed());

        QVERIFY(press(QStringLiteral("super+ctrl+space")));
        QTRY_COMPARE(pressed.count(), 1);
        // Caps Lock and then Num Lock are turned on between presses, so the grabbed combination
        // must still arrive with lock modifiers set; both are toggled back off below so the
        // remaining presses run unlocked.
        QVERIFY(press(QStringLiteral("Caps_Lock")));
        QVERIFY(press(QStringLiteral("super+ctrl+space")));
        QTRY_COMPARE(pressed.count(), 2);
        QVERIFY(press(QStringLiteral("Num_Lock")));
        QVERIFY(press(QStringLiteral("super+ctrl+space")));
        QTRY_COMPARE(pressed.count(), 3);
        QVERIFY(press(QStringLiteral("Caps_Lock")));
        QVERIFY(press(QStringLiteral("Num_Lock")));
        // The same key with other modifiers is not ours.
        QVERIFY(press(QStringLiteral("super+shift+space")));
        QVERIFY(press(QStringLiteral("super+ctrl+space")));
        QTRY_COMPARE(pressed.count(), 4);
        // Checked once more after the wait: the super+shift press, sent earlier, added nothing, so
        // the count is exactly 4.
        QCOMPARE(pressed.count(), 4);
    }

    void aCombinationHeldByAnotherProgramStaysOff()
    {
        X11KeyGrab other;
        QCOMPARE(other.grab(MetaCtrlSpace), QString());

        X11KeyGrab grab;
        const QString problem = grab.grab(MetaCtrlSpace);
        // Only the second grabber of the same combination is refused, and it reports the clash in
        // its message.
        QVERIFY2(problem.contains(QStringLiteral("taken by another program")), qPrintable(problem));
        QVERIFY(!grab.isGrabbed());

        // Once the other lets go, and for a free combination, grabbing works.
        QCOMPARE(grab.grab(QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_F9)), QString());
        // Once released, the combination is free again, and the same object that already holds
        // Ctrl+Meta+F9 can grab it.
        other.release();
        QCOMPARE(grab.grab(MetaCtrlSpace), QString());
    }

    void keysThatCannotBeGrabbedSayWhy()
    {
        X11KeyGrab grab;
        // Launch0 has no keysym, so the grab is refused with a reason instead of silently doing
        // nothing.
        const QString problem = grab.grab(QKeyCombination(Qt::ControlModifier, Qt::Key_Launch0));
        QVERIFY2(problem.contains(QStringLiteral("cannot be grabbed")), qPrintable(problem));
        QVERIFY(!grab.isGrabbed());
    }
};

TAVELIN_TEST_GUILESS_MAIN(X11KeyGrabTest)
#include "tst_x11keygrab.moc"
