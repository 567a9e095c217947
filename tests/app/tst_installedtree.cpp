// Installs the build into a temporary prefix and runs Tavelin from there, as a package would
// have it: the desktop files pass their validators, and the installed app finds its adapter
// and its icon under the prefix.
#include "AppInstance.h"
#include "DesktopDriver.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin::Testing;

namespace {

// Result of running one external tool: its exit code and its stdout and stderr joined, in the
// order the tool wrote them.
struct Outcome
{
    // Stays -1 when the tool did not finish, so a hung tool can never pass for a tool that exited
    // with 0.
    int exitCode = -1;
    QString output;
};

// Runs a tool to the end and collects its output. Channels are merged so that the warnings
// validators and groff print on stderr land in the same text the tests search.
Outcome runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to 120 s, long enough for a full cmake install. waitForFinished also returns false
    // when the program could not be started, so a missing tool ends up here too, with -1 and a
    // message naming it.
    if (!process.waitForFinished(120000))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QString processExecutable(qint64 pid)
{
    // Resolves the /proc/<pid>/exe link to the running binary's real path, or an empty string if
    // the link cannot be read.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The executables of the direct children of a process.
QStringList childExecutables(qint64 parent)
{
    QStringList executables;
    // Scans every numeric /proc entry. A process that exits between the listing and the open of
    // its stat file is skipped.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …": the name may hold spaces, so read after its closing parenthesis.
        const QByteArray line = stat.readAll();
        // For "812 (a b) S 640 …", cutting two characters past the last ')' leaves "S 640 …".
        // fields[0] is then the state and fields[1] the parent pid, 640, no matter how many spaces
        // the name holds.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            executables.append(processExecutable(pid.toLongLong()));
    }
    return executables;
}

} // namespace

// initTestCase installs the build once. Every later test reads files or runs programs from that
// same prefix, so each of them depends on that install having succeeded.
class InstalledTreeTest : public QObject
{
    Q_OBJECT

private:
    // Holds the install prefix for the whole run; the directory and everything installed into it
    // are deleted when the test object is destroyed.
    QTemporaryDir m_prefix;

    QString installed(const QString &path) const { return m_prefix.filePath(path); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        QVERIFY(!cmake.isEmpty());
        // Installs the already built tree named by TAVELIN_BUILD_DIR. Only the prefix is
        // redirected; nothing is rebuilt.
        const Outcome install = runTool(cmake, {QStringLiteral("--install"), qEnvironmentVariable("TAVELIN_BUILD_DIR"),
                                                QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void everythingLandsInItsPlace_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        // The executable flag is compared exactly, so a data file installed with an execute bit
        // fails just as a binary installed without one does.
        QTest::newRow("app") << "bin/tavelin" << true;
        QTest::newRow("control") << "bin/tavelinctl" << true;
        QTest::newRow("adapter script") << "share/tavelin/MediaRemote/mediaremote-adapter.pl" << true;
        QTest::newRow("adapter") << "share/tavelin/MediaRemote/MediaRemoteAdapter.framework/MediaRemoteAdapter" << true;
        QTest::newRow("menu entry") << "share/applications/org.tavelin.app.desktop" << false;
        QTest::newRow("icon") << "share/icons/hicolor/scalable/apps/org.tavelin.app.svg" << false;
        QTest::newRow("metainfo") << "share/metainfo/org.tavelin.app.metainfo.xml" << false;
        QTest::newRow("bus interface") << "share/dbus-1/interfaces/org.tavelin.Tavelin1.xml" << false;
        QTest::newRow("manual page of the app") << "share/man/man1/tavelin.1.gz" << false;
        QTest::newRow("manual page of the command") << "share/man/man1/tavelinctl.1.gz" << false;
    }

    void everythingLandsInItsPlace()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile(), qPrintable(file.filePath()));
        QCOMPARE(file.isExecutable(), executable);
    }

    void theMenuEntryIsValid()
    {
        const QString entry = installed(QStringLiteral("share/applications/org.tavelin.app.desktop"));
        const Outcome validation = runTool(QStringLiteral("desktop-file-validate"), {entry});
        // Besides exiting with 0, the validator must print nothing at all, so hints and warnings
        // fail the test too.
        QVERIFY2(validation.exitCode == 0 && validation.output.isEmpty(), qPrintable(validation.output));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // The menu entry names the icon by its theme name, which matches the installed svg's file
        // name, and it runs the bare command found on PATH.
        QVERIFY(contents.contains("\nIcon=org.tavelin.app\n"));
        QVERIFY(contents.contains("\nExec=tavelin\n"));
    }

    void theMetainfoIsValid()
    {
        // --no-net keeps the check offline, and --pedantic turns even minor remarks into findings
        // that can change the exit code.
        const Outcome validation = runTool(QStringLiteral("appstreamcli"),
                                           {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                                            installed(QStringLiteral("share/metainfo/org.tavelin.app.metainfo.xml"))});
        QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));
    }

    void theManualPagesRender_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::newRow("tavelin") << QStringLiteral("tavelin") << QStringLiteral("tavelin - a companion bar");
        QTest::newRow("tavelinctl") << QStringLiteral("tavelinctl") << QStringLiteral("tavelinctl - control Tavelin");
    }

    void theManualPagesRender()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        // -l renders the local gzipped file directly instead of looking the page up, and
        // --warnings asks groff to report problems in the source.
        const Outcome manual = runTool(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"),
                                                               installed(QStringLiteral("share/man/man1/%1.1.gz").arg(page))});
        QVERIFY2(manual.exitCode == 0, qPrintable(manual.output));
        QVERIFY2(manual.output.contains(name), qPrintable(manual.output));
        QVERIFY2(!manual.output.contains(QLatin1String("warning:")), qPrintable(manual.output)); // groff's complaints
        // Catches a page installed without the project version filled in at configure time.
        QVERIFY2(!manual.output.contains(QLatin1String("@PROJECT_VERSION@")), qPrintable(manual.output));
    }

    void theInstalledAppRunsFromThePrefix()
    {
        // Parks the pointer low on the screen, away from the bar at the top, before the app
        // starts.
        QVERIFY(DesktopDriver::movePointer(100, 700));
        AppInstance app(installed(QStringLiteral("bin")));
        QVERIFY(app.start());
        const qint64 pid = app.process().processId();
        // The running binary must be the prefix's copy, not the one in the build tree.
        QCOMPARE(processExecutable(pid), installed(QStringLiteral("bin/tavelin")));

        // The now-playing adapter it starts is the one under the prefix.
        const QString adapter = installed(QStringLiteral("share/tavelin/MediaRemote/MediaRemoteAdapter.framework/MediaRemoteAdapter"));
        // Polls the app's direct children until one runs the adapter binary under the prefix. An
        // adapter started from the build tree has a different path and never matches.
        QVERIFY(AppInstance::waitFor([&] { return childExecutables(pid).contains(adapter); }));

        // Its windows carry the icon installed with it.
        QTRY_COMPARE_WITH_TIMEOUT(DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).size(), 1, 15000);
        const QString window = DesktopDriver::visibleWindows(QStringLiteral("Tavelin")).first();
        const QString icon = DesktopDriver::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")})
                                 .value_or(QString());
        // xprop prints this prefix only when the window carries the property; a window without an
        // icon gets a different answer.
        QVERIFY2(icon.startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL) = ")), qPrintable(icon.left(200)));

        const AppInstance::Result status = app.ctl({QStringLiteral("status")});
        QCOMPARE(status.exitCode, 0);
        QVERIFY(status.out.startsWith("Tavelin is running\n"));
    }

    void startAtLoginNamesTheInstalledExecutable()
    {
        AppInstance app(installed(QStringLiteral("bin")));
        // The autostart entry lives under the AppInstance's own config home, not the user's.
        const QString entry = app.configHome() + QStringLiteral("/autostart/org.tavelin.app.desktop");
        const QStringList set{QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("launchAtLogin")};

        QCOMPARE(app.ctl(set + QStringList{QStringLiteral("true")}).exitCode, 0);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // The entry must name the binary by its absolute, quoted path: with a prefix of /tmp/p
        // this is Exec="/tmp/p/bin/tavelin", not the bare name used by the menu entry.
        const QByteArray exec = "\nExec=\"" + QFile::encodeName(installed(QStringLiteral("bin/tavelin"))) + "\"\n";
        QVERIFY2(contents.contains(exec), contents.constData());
        const Outcome validation = runTool(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));

        // prefs --json lists one object per preference, with its key and value. The test checks
        // that the setting reads back as true, not only that the file exists.
        const QJsonArray rows = QJsonDocument::fromJson(app.ctl({QStringLiteral("prefs"), QStringLiteral("--json")}).out).array();
        const auto row = std::find_if(rows.begin(), rows.end(), [](const QJsonValue &row) {
            return row.toObject().value(QStringLiteral("key")).toString() == QLatin1String("launchAtLogin");
        });
        QVERIFY(row != rows.end());
        QCOMPARE(row->toObject().value(QStringLiteral("value")).toBool(), true);

        QCOMPARE(app.ctl(set + QStringList{QStringLiteral("false")}).exitCode, 0);
        // Switching the preference off deletes the entry rather than leaving a disabled file
        // behind.
        QVERIFY(!QFile::exists(entry));
    }
};

// The test process itself opens no windows; it inspects the app's window with xprop, so a main
// without a GUI is enough.
TAVELIN_TEST_GUILESS_MAIN(InstalledTreeTest)
#include "tst_installedtree.moc"
