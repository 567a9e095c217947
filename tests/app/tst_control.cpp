// The running app from the outside: its bus interface, tavelinctl, a second launch and the
// keyboard shortcut, on the test session's bus and screen.
#include "AppInstance.h"
#include "DesktopDriver.h"
#include "TestMain.h"
#include "platform/linux/X11KeyGrab.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// The collapsed bar's expected frame on the test screen: 644 + 152 / 2 = 720, so its centre sits
// on the middle of a 1440-point-wide screen, flush with the top edge.
const QRect CollapsedBar(644, 0, 152, 32);
// The open card's expected frame, centred the same way (370 + 700 / 2 = 720); tests use its
// inside, such as (720, 100), as a place where the pointer keeps the card open.
const QRect Card(370, 0, 700, 462);

// Sends the key combination through xdotool; true only when DesktopDriver::run returns a value, so
// a tool that cannot be run fails the check instead of passing silently.
bool press(const QString &keys)
{
    return DesktopDriver::run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).has_value();
}

// Bytes that are not a JSON object give an empty QJsonObject, so later value() calls see undefined
// fields and fall back to their defaults.
QJsonObject json(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// Collects the property changes the app announces.
class ChangeRecorder : public QObject
{
    Q_OBJECT
public:
    // Each entry is one PropertiesChanged payload, kept in arrival order and never cleared, so it
    // covers every test since the connection was made.
    QList<QVariantMap> changes;

    // Returns the values the named property took, oldest first, skipping changes that did not
    // include it; for example, an open then a close gives {true, false} for "Expanded".
    QVariantList values(const QString &name) const
    {
        QVariantList found;
        for (const QVariantMap &change : changes) {
            if (change.contains(name))
                found.append(change.value(name));
        }
        return found;
    }

public Q_SLOTS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        // The signal comes from the standard properties interface, which can also report other
        // interfaces, so only the app's own interface is recorded.
        if (interface == QLatin1String("org.tavelin.Tavelin1"))
            changes.append(changed);
    }
};

// Qt runs the private slots in declaration order, and the tests share one running app: each leaves
// the card closed for the next, and the last group expects the app to have been stopped.
class ControlTest : public QObject
{
    Q_OBJECT

private:
    // One app process serves every test; it is started in initTestCase and stopped near the end.
    AppInstance m_app;
    // Fed by the bus connection made in initTestCase, so it sees only changes announced after the
    // app is up.
    ChangeRecorder m_recorder;

    QVariant property(const char *name) { return m_app.property(QString::fromLatin1(name)); }
    bool expanded() { return property("Expanded").toBool(); }
    QRect panelGeometry()
    {
        // With no visible window, value(0) gives an empty id, and value_or turns a missing
        // geometry into a null QRect, which matches neither expected frame.
        return DesktopDriver::windowGeometry(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).value(0))
            .value_or(QRect());
    }
    void setShortcut(const QString &text)
    {
        // Goes through tavelinctl rather than the bus, so the command line's own check of the
        // combination is applied.
        const AppInstance::Result set = m_app.ctl({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("toggleShortcut"), text});
        // QVERIFY2 and QTRY_COMPARE inside a helper return only from the helper: the failure is
        // recorded, but the calling test carries on.
        QVERIFY2(set.exitCode == 0, set.err.constData());
        QTRY_COMPARE(property("Shortcut").toString(), text);
    }
    void closeCard()
    {
        QVERIFY(m_app.call(QStringLiteral("Close")));
        QTRY_COMPARE(panelGeometry(), CollapsedBar);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Parks the pointer far below the card's 462-point height and left of its 370 start, so
        // hovering cannot open the card on its own.
        QVERIFY(DesktopDriver::movePointer(100, 700));
        QVERIFY(m_app.start());
        // The first launch may be slow, hence 15 seconds; exactly one window must appear.
        QTRY_COMPARE_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size(), 1, 15000);
        QVERIFY(QDBusConnection::sessionBus().connect(QStringLiteral("org.tavelin.Tavelin"), QStringLiteral("/org/tavelin/Tavelin"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("PropertiesChanged"), &m_recorder,
                                                      SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    }

    void statusDescribesTheRunningApp()
    {
        const AppInstance::Result status = m_app.ctl({QStringLiteral("status"), QStringLiteral("--json")});
        QCOMPARE(status.exitCode, 0);
        const QJsonObject fields = json(status.out);
        QCOMPARE(fields.value(QStringLiteral("running")).toBool(), true);
        // A default of true means a missing "expanded" field fails this check rather than reading
        // as false; launchAtLogin and shortcutProblem use the same guard.
        QCOMPARE(fields.value(QStringLiteral("expanded")).toBool(true), false);
        QCOMPARE(fields.value(QStringLiteral("selected")).toString(), QStringLiteral("Music"));
        QCOMPARE(fields.value(QStringLiteral("shortcut")).toString(), QStringLiteral("Meta+Alt+Space"));
        QCOMPARE(fields.value(QStringLiteral("shortcutActive")).toBool(), true);
        // The "?" default tells a missing field apart from the expected empty problem text.
        QCOMPARE(fields.value(QStringLiteral("shortcutProblem")).toString(QStringLiteral("?")), QString());
        QCOMPARE(fields.value(QStringLiteral("launchAtLogin")).toBool(true), false);

        const AppInstance::Result text = m_app.ctl({QStringLiteral("status")});
        QCOMPARE(text.exitCode, 0);
        // Checks the JSON fields from the first call; the plain-text call's output is checked
        // against them on the next line.
        QCOMPARE(fields.value(QStringLiteral("shortcutVia")).toString(), QStringLiteral("X11 grab"));
        QVERIFY2(text.out.contains("Tavelin is running\ncard: closed, page Music\nshortcut: Meta+Alt+Space (X11 grab)\n"
                                   "start at login: off\n"),
                 text.out.constData());
    }

    void openOnAPageThenClose()
    {
        QCOMPARE(m_app.ctl({QStringLiteral("open"), QStringLiteral("Shelf")}).exitCode, 0);
        QTRY_COMPARE(panelGeometry(), Card);
        // Checked without waiting: the state is expected to be already set when tavelinctl exits,
        // while the window's geometry is polled because it follows later.
        QCOMPARE(expanded(), true);
        QCOMPARE(property("Selected").toString(), QStringLiteral("Shelf"));
        // Open without a page keeps the one shown.
        QCOMPARE(m_app.ctl({QStringLiteral("open")}).exitCode, 0);
        QCOMPARE(property("Selected").toString(), QStringLiteral("Shelf"));

        QCOMPARE(m_app.ctl({QStringLiteral("close")}).exitCode, 0);
        QCOMPARE(expanded(), false);
        QTRY_COMPARE(panelGeometry(), CollapsedBar);
        // The exact list {true, false} holds only if no earlier test opened the card after the
        // recorder was connected; the signals come in through the event loop, hence the polling.
        QTRY_VERIFY(m_recorder.values(QStringLiteral("Expanded")) == (QVariantList{true, false}));
        QVERIFY(m_recorder.values(QStringLiteral("Selected")).contains(QStringLiteral("Shelf")));
    }

    void toggleOpensThenCloses()
    {
        QCOMPARE(m_app.ctl({QStringLiteral("toggle")}).exitCode, 0);
        QCOMPARE(expanded(), true);
        QCOMPARE(m_app.ctl({QStringLiteral("toggle")}).exitCode, 0);
        QCOMPARE(expanded(), false);
        QTRY_COMPARE(panelGeometry(), CollapsedBar);
    }

    void openOverTheBusShowsThePageItNames_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exact") << QStringLiteral("Shelf") << QStringLiteral("Shelf");
        QTest::newRow("lower case") << QStringLiteral("music") << QStringLiteral("Music");
        QTest::newRow("upper case") << QStringLiteral("SETTINGS") << QStringLiteral("Settings");
        QTest::newRow("unknown") << QStringLiteral("Nonsense") << QStringLiteral("Focus");
        // A 10,000-character name and, in the next row, a lone surrogate, which is not valid text,
        // both end on the same page as an unknown name.
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('p')) << QStringLiteral("Focus");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QStringLiteral("Focus");
    }

    void openOverTheBusShowsThePageItNames()
    {
        QFETCH(QString, page);
        QFETCH(QString, shown);
        QVERIFY(m_app.call(QStringLiteral("Open"), {page}));
        QCOMPARE(expanded(), true);
        QCOMPARE(property("Selected").toString(), shown);
        const AppInstance::Result status = m_app.ctl({QStringLiteral("status")});
        QVERIFY2(status.out.contains("card: open, page " + shown.toUtf8() + '\n'), status.out.constData());
        // Each data row must begin with the card closed, so every row closes it again.
        closeCard();
        // The app must survive each odd name, not merely answer.
        QCOMPARE(m_app.process().state(), QProcess::Running);
    }

    void bytesInPlaceOfAPageNameAreRefused()
    {
        // The bus carries only valid UTF-8 in a string: bad bytes can come only as another type.
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.tavelin.Tavelin"), QStringLiteral("/org/tavelin/Tavelin"),
                                                              QStringLiteral("org.tavelin.Tavelin1"), QStringLiteral("Open"));
        // QtDBus sends a QByteArray as a byte array, not a string, so the call's signature does
        // not match Open's string argument; the explicit length of 8 keeps all the bytes: 2
        // leading, 5 letters and 1 trailing.
        message << QByteArray("\xff\xfeMusic\xc3", 8);
        // Blocks for at most 5 seconds, so a hung app fails the test instead of stalling it.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(expanded(), false);
        QCOMPARE(m_app.process().state(), QProcess::Running);
    }

    void tavelinctlOpensOnlyPagesItKnows_data()
    {
        QTest::addColumn<QByteArray>("page"); // as the shell passes it, any bytes
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower case") << QByteArray("music") << 0 << QStringLiteral("Music");
        QTest::newRow("mixed case") << QByteArray("sHeLf") << 0 << QStringLiteral("Shelf");
        QTest::newRow("unknown") << QByteArray("Nonsense") << 2 << QString();
        QTest::newRow("10,000 characters") << QByteArray(10000, 'p') << 2 << QString();
        QTest::newRow("invalid UTF-8") << QByteArray("\xff\xfeMus\xc3") << 2 << QString();
        QTest::newRow("terminal control") << QByteArray("\x1b[2J\x1b]0;title\x07") << 2 << QString();
    }

    void tavelinctlOpensOnlyPagesItKnows()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        // Through the shell, which hands the bytes over as they are.
        QString escaped;
        for (const char byte : page)
            escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        QProcess ctl;
        ctl.setProcessEnvironment(m_app.environment());
        // $0 is tavelinctl's path and $1 the escaped text; printf turns the escapes back into the
        // raw bytes, and exec replaces the shell so the exit code is tavelinctl's own.
        ctl.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" open \"$(printf \"$1\")\""),
                                               m_app.binDirectory() + QStringLiteral("/tavelinctl"), escaped});
        QVERIFY(ctl.waitForFinished(15000));
        const QByteArray err = ctl.readAllStandardError();
        QCOMPARE(ctl.exitCode(), exitCode);
        if (exitCode == 0) {
            QCOMPARE(property("Selected").toString(), shown);
            closeCard();
            return;
        }
        QCOMPARE(expanded(), false);
        // The message quotes the name between fixed text and ends with the full page list; this is
        // checked for every rejected row, even the long one.
        QVERIFY2(err.startsWith("tavelinctl: there is no page '") && err.endsWith(
                     "; the pages are Music, Focus, Projects, Shelf, Bar, Themes, Settings, Home\n"),
                 err.constData());
        // One short line, whatever was typed.
        QCOMPARE(err.count('\n'), 1);
        // Bounded length and no escape byte, even after 10,000 bytes or terminal control sequences
        // were typed.
        QVERIFY2(err.size() < 200, err.constData());
        QVERIFY(!err.contains('\x1b'));
    }

    void aCardOpenedFromOutsideStaysUntilThePointerLeavesIt()
    {
        // An empty page name asks to open without naming a page.
        QVERIFY(m_app.call(QStringLiteral("Open"), {QString()}));
        QTRY_COMPARE(panelGeometry(), Card);
        // Longer than the close delay, with the pointer away all along: the real app has no
        // clock to drive, so this waits.
        QTest::qWait(1000);
        QCOMPARE(expanded(), true);
        // (720, 100) lies inside the card; the card must stay open while the pointer rests there.
        QVERIFY(DesktopDriver::movePointer(720, 100));
        QTest::qWait(300); // a few pointer polls inside
        QCOMPARE(expanded(), true);
        // Leaving after having been inside is what lets the card close.
        QVERIFY(DesktopDriver::movePointer(100, 700));
        QTRY_COMPARE(expanded(), false);
        QTRY_COMPARE(panelGeometry(), CollapsedBar);
    }

    void aSecondLaunchOpensTheFirstOnesCard()
    {
        const qint64 first = m_app.process().processId();
        // A second "tavelin" started with the same environment must exit 0 within 10 seconds after
        // handing its request to the running one.
        const AppInstance::Result second = m_app.run(QStringLiteral("tavelin"), {}, 10000);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(expanded(), true);
        // The bus name still belongs to the first process's pid, and only one window is shown.
        QCOMPARE(m_app.nameOwner(), first);
        QCOMPARE(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size(), 1);
        closeCard();
    }

    void theShortcutTogglesTheCard()
    {
        // xdotool's "super" is the Meta of the default Meta+Alt+Space.
        QVERIFY(press(QStringLiteral("super+alt+space")));
        QTRY_COMPARE(expanded(), true);
        QVERIFY(press(QStringLiteral("super+alt+space")));
        QTRY_COMPARE(expanded(), false);
        QTRY_COMPARE(panelGeometry(), CollapsedBar);
    }

    void theShortcutFollowsItsPreference()
    {
        setShortcut(QStringLiteral("Ctrl+Alt+K"));
        QCOMPARE(property("ShortcutActive").toBool(), true);
        // The old combination is let go (it would toggle twice), the new one opens.
        QVERIFY(press(QStringLiteral("super+alt+space")));
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QTRY_COMPARE(expanded(), true);
        closeCard();

        // An empty combination turns the shortcut off, with no problem text, unlike a bad one.
        setShortcut(QString());
        QCOMPARE(property("ShortcutActive").toBool(), false);
        QCOMPARE(property("ShortcutProblem").toString(), QString());
        QVERIFY(m_app.ctl({QStringLiteral("status")}).out.contains("shortcut: off\n"));
    }

    void aBadShortcutIsRefusedOrTurnsItOff()
    {
        const AppInstance::Result refused =
            m_app.ctl({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("toggleShortcut"), QStringLiteral("Meta+Alt+Foo")});
        // The command line refuses the bad combination with exit code 2.
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("'Meta+Alt+Foo' is not a key combination"), refused.err.constData());

        // A bad value already in the file: off, and status says why.
        QJsonObject stored{{QStringLiteral("toggleShortcut"), QStringLiteral("Meta+Alt+Foo")}};
        // Written straight into the preferences file, past tavelinctl's check; the app is expected
        // to pick the change up by itself, hence the polling below.
        QVERIFY(m_app.writePreferences(stored));
        QTRY_COMPARE(property("Shortcut").toString(), QStringLiteral("Meta+Alt+Foo"));
        QCOMPARE(property("ShortcutActive").toBool(), false);
        const AppInstance::Result status = m_app.ctl({QStringLiteral("status")});
        QVERIFY2(status.out.contains("shortcut: off ('Meta+Alt+Foo' is not a key combination: unknown key name)"),
                 status.out.constData());
    }

    void aCombinationHeldElsewhereStaysOffAndSaysSo()
    {
        // This test process holds Ctrl+Alt+J itself; an empty string from grab() means the grab
        // took.
        X11KeyGrab other;
        QCOMPARE(other.grab(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_J)), QString());
        setShortcut(QStringLiteral("Ctrl+Alt+J"));
        QCOMPARE(property("ShortcutActive").toBool(), false);
        const AppInstance::Result status = m_app.ctl({QStringLiteral("status")});
        QVERIFY2(status.out.contains("shortcut: off (Ctrl+Alt+J is taken by another program)"), status.out.constData());
        // Nothing else is affected.
        QCOMPARE(m_app.ctl({QStringLiteral("toggle")}).exitCode, 0);
        QCOMPARE(expanded(), true);
        closeCard();
        // Puts back the default combination for the tests that follow.
        setShortcut(QStringLiteral("Meta+Alt+Space"));
        QCOMPARE(property("ShortcutActive").toBool(), true);
    }

    void aSecondLaunchBesideAStoppedOneGivesUp()
    {
        const qint64 first = m_app.process().processId();
        // SIGSTOP freezes the first app: it still owns its bus name but cannot answer.
        QCOMPARE(::kill(pid_t(first), SIGSTOP), 0);
        QProcess second;
        QProcessEnvironment environment = m_app.environment();
        // Shortens how long the second launch waits for an answer to 2 seconds, well inside the
        // 30-second wait below.
        environment.insert(QStringLiteral("TAVELIN_INSTANCE_ANSWER_TIMEOUT_MS"), QStringLiteral("2000"));
        second.setProcessEnvironment(environment);
        second.start(m_app.binDirectory() + QStringLiteral("/tavelin"), {});
        // It gives up on the stopped one, says why, and shows no bar of its own.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(second.readAllStandardError().contains("does not answer; not starting a second Tavelin"), "no message");
        // Resumes the first app; it still owns the bus name and its single window.
        QCOMPARE(::kill(pid_t(first), SIGCONT), 0);
        QCOMPARE(m_app.nameOwner(), first);
        QTRY_COMPARE(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size(), 1);
        // The stopped one got the open request meanwhile and answers it now.
        QTRY_COMPARE(expanded(), true);
        closeCard();
        // Ends the app: every test after this one expects no running Tavelin.
        m_app.stop();
    }

    void withoutTavelinEveryCommandSaysSo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("status") << QStringList{QStringLiteral("status")};
        QTest::newRow("open") << QStringList{QStringLiteral("open"), QStringLiteral("Focus")};
        QTest::newRow("close") << QStringList{QStringLiteral("close")};
        QTest::newRow("toggle") << QStringList{QStringLiteral("toggle")};
    }

    void withoutTavelinEveryCommandSaysSo()
    {
        QFETCH(QStringList, arguments);
        // Polls until the bus name has been released after the stop, so no command reaches a dying
        // app.
        QTRY_COMPARE(m_app.nameOwner(), 0);
        const AppInstance::Result result = m_app.ctl(arguments);
        QCOMPARE(result.exitCode, 1);
        // The whole error output must be exactly this one line.
        QCOMPARE(result.err, QByteArray("tavelinctl: Tavelin is not running\n"));
    }

    void statusAsJsonWithoutTavelin()
    {
        const AppInstance::Result result = m_app.ctl({QStringLiteral("status"), QStringLiteral("--json")});
        QCOMPARE(result.exitCode, 1);
        // Even while failing with exit code 1, --json prints an object with running set to false
        // and nothing else.
        QCOMPARE(json(result.out), (QJsonObject{{QStringLiteral("running"), false}}));
    }
};

TAVELIN_TEST_GUILESS_MAIN(ControlTest)
#include "tst_control.moc"
