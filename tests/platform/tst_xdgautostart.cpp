/*
 * Tests the XDG autostart entry against a throwaway config folder that is set as XDG_CONFIG_HOME.
 * They check how the Exec value is escaped, that turning the entry on writes a file
 * desktop-file-validate accepts, and that turning it off deletes that file. They also check that
 * isEnabled reads the file on disk each time: hand-written, hidden, garbage, oversized and FIFO
 * entries all count. Tests also cover the error text when the autostart folder cannot be made, and
 * how Model reports state and problems through a PlatformContext.
 */
#include "FakePlatform.h"
#include "TestMain.h"
#include "core/Model.h"
#include "platform/linux/XdgAutostartEntry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Tavelin;
using namespace Tavelin::Testing;

class XdgAutostartTest : public QObject
{
    Q_OBJECT

private:
    // Serves as XDG_CONFIG_HOME for the whole run, so the test never touches the user's real
    // autostart folder; QTemporaryDir deletes it with the test object.
    QTemporaryDir m_config;

    QString entryPath() const { return m_config.filePath(QStringLiteral("autostart/org.tavelin.app.desktop")); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        // Creates missing parent folders first, so an entry can be written even after init has
        // wiped the autostart folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file gives an empty array, so the later contains checks fail
        // instead of erroring.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString validatorComplaints(const QString &path)
    {
        QProcess validator;
        validator.start(QStringLiteral("desktop-file-validate"), {path});
        // If the validator is not installed or hangs past 10 s, a non-empty message comes back and
        // the calling test fails rather than passing silently.
        if (!validator.waitForFinished(10000))
            return QStringLiteral("desktop-file-validate did not run");
        if (validator.exitCode() == 0)
            return {};
        // Both streams are joined because the complaint text may land on either one.
        return QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must be set before defaultPath is asked for; the compare then proves every test's entry
        // lands inside m_config.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QCOMPARE(XdgAutostartEntry::defaultPath(), entryPath());
    }

    void init()
    {
        // Wipes and recreates the folder so each test and each data row starts with no entry on
        // disk.
        QDir(m_config.path()).removeRecursively();
        QDir().mkpath(m_config.path());
    }

    void turningOnWritesAValidEntryForTheExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        // Inside the quotes ", `, $ and \ take a backslash, and the value then doubles each backslash.
        QTest::newRow("plain") << "/usr/bin/tavelin" << "\"/usr/bin/tavelin\"";
        QTest::newRow("space") << "/opt/My Apps/bin/tavelin" << "\"/opt/My Apps/bin/tavelin\"";
        QTest::newRow("percent") << "/opt/100%/bin/tavelin" << "\"/opt/100%%/bin/tavelin\"";
        // Worked example: a quote becomes \" and its backslash is then doubled, giving \\" in the
        // file; $ likewise becomes \\$.
        QTest::newRow("quote and dollar") << "/opt/a\"b$c/tavelin" << "\"/opt/a\\\\\"b\\\\$c/tavelin\"";
        QTest::newRow("backslash") << "/opt/a\\b/tavelin" << "\"/opt/a\\\\\\\\b/tavelin\"";
    }

    void turningOnWritesAValidEntryForTheExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostartEntry::execValue(executable), exec);

        XdgAutostartEntry entry(executable);
        // Off at first because init left no file behind.
        QVERIFY(!entry.isEnabled());
        QCOMPARE(entry.setEnabled(true), QString());
        QVERIFY(entry.isEnabled());
        const QByteArray contents = readFile(entryPath());
        // The newlines on both sides make this match a whole Exec line, not the start of some
        // longer key.
        QVERIFY2(contents.contains("\nExec=" + exec.toUtf8() + '\n'), contents.constData());
        QVERIFY(contents.contains("\nIcon=org.tavelin.app\n"));
        const QString complaints = validatorComplaints(entryPath());
        QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    }

    void turningOffRemovesTheEntry()
    {
        XdgAutostartEntry entry(QStringLiteral("/usr/bin/tavelin"));
        QCOMPARE(entry.setEnabled(false), QString()); // nothing to remove is fine
        QCOMPARE(entry.setEnabled(true), QString());
        QCOMPARE(entry.setEnabled(false), QString());
        // Off must delete the file, not just mark it hidden.
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(!entry.isEnabled());
    }

    void theFileOnDiskIsTheTruth_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ours") << QByteArray("[Desktop Entry]\nType=Application\nExec=tavelin\n") << true;
        QTest::newRow("hidden by the desktop") << QByteArray("[Desktop Entry]\nType=Application\nExec=tavelin\nHidden=true\n") << false;
        QTest::newRow("switched off in GNOME") << QByteArray("[Desktop Entry]\nType=Application\nExec=tavelin\nX-GNOME-Autostart-enabled=false\n")
                                               << false;
        // Hidden outside the [Desktop Entry] group must be ignored.
        QTest::newRow("hidden only in another group")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=tavelin\n[Desktop Action x]\nHidden=true\n") << true;
        // A session starts nothing from these.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("garbage") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0garbage=true\n") << false;
        // 100 KiB of comment characters has no group at all, so it reads as off.
        QTest::newRow("comments only") << QByteArray(100 * 1024, '#') << false;
        QTest::newRow("no command") << QByteArray("[Desktop Entry]\nType=Application\nName=Tavelin\n") << false;
        QTest::newRow("a link, not an application") << QByteArray("[Desktop Entry]\nType=Link\nExec=tavelin\n") << false;
        // Translations make real entries large; one over 64 kB is still read.
        QByteArray translated("[Desktop Entry]\nType=Application\nExec=tavelin\n");
        // Each line is about 67 bytes, so roughly 1,500 translated comments push the entry past
        // 100 KiB before the deciding key.
        for (int i = 0; translated.size() < 100 * 1024; ++i)
            translated += "Comment[x" + QByteArray::number(i) + "]=Now playing, focus timer, projects and a file shelf\n";
        QTest::newRow("translated, over 64 kB") << translated + "Hidden=false\n" << true;
        // The Hidden key sits after 100 KiB of text, so the reader must parse the whole group, not
        // just its start.
        QTest::newRow("translated, switched off at the end") << translated + "Hidden=true\n" << false;
        // With no Hidden line this entry would read as on; the extra megabyte alone must make it
        // read as off.
        QTest::newRow("over a megabyte") << translated + QByteArray(1 << 20, '#') << false;
    }

    void theFileOnDiskIsTheTruth()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, enabled);
        XdgAutostartEntry entry(QStringLiteral("/usr/bin/tavelin"));
        QCOMPARE(entry.setEnabled(true), QString());
        // Enabling and then deleting the file proves that isEnabled reads the disk and not a
        // remembered flag.
        QFile::remove(entryPath()); // removed by hand
        QVERIFY(!entry.isEnabled());
        writeFile(entryPath(), contents);
        QCOMPARE(entry.isEnabled(), enabled);
    }

    void aFifoInItsPlaceReadsAsOffAtOnce()
    {
        QDir().mkpath(QFileInfo(entryPath()).absolutePath());
        // A FIFO with no writer would block a plain open, so isEnabled must return within a second
        // without waiting on it.
        QCOMPARE(::mkfifo(QFile::encodeName(entryPath()).constData(), 0600), 0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!XdgAutostartEntry(QStringLiteral("/usr/bin/tavelin")).isEnabled());
        QVERIFY(clock.elapsed() < 1000);
    }

    void anUnwritableFolderLeavesItOffAndSaysWhy()
    {
        // A file where the folder should be: no write can succeed, even for root.
        writeFile(m_config.filePath(QStringLiteral("autostart")), "not a folder");
        XdgAutostartEntry entry(QStringLiteral("/usr/bin/tavelin"));
        // The returned message must name the blocked path, and the entry stays off.
        const QString problem = entry.setEnabled(true);
        QVERIFY2(problem.contains(m_config.filePath(QStringLiteral("autostart"))), qPrintable(problem));
        QVERIFY(!entry.isEnabled());
    }

    void theModelReadsAndChangesIt()
    {
        FakePlatform platform;
        XdgAutostartEntry entry(QStringLiteral("/usr/bin/tavelin"));
        PlatformContext context = platform.context();
        context.loginItem = &entry;
        Model model(context);
        QSignalSpy changed(&model, &Model::launchAtLoginChanged);
        QVERIFY(!model.launchAtLogin());

        model.setLaunchAtLogin(true);
        QVERIFY(model.launchAtLogin());
        QVERIFY(model.launchAtLoginProblem().isEmpty());
        // Deleting the folder behind the model's back must flip launchAtLogin without any set
        // call.
        QDir(m_config.filePath(QStringLiteral("autostart"))).removeRecursively();
        QVERIFY(!model.launchAtLogin());

        writeFile(m_config.filePath(QStringLiteral("autostart")), "not a folder");
        model.setLaunchAtLogin(true);
        QVERIFY(!model.launchAtLogin());
        QVERIFY(model.launchAtLoginProblem().startsWith(QStringLiteral("Could not create the folder")));
        // Two emissions in all across both setLaunchAtLogin calls and the reads between them.
        QCOMPARE(changed.count(), 2);

        // Without a login item, enabling stays off and a problem message is still given.
        context.loginItem = nullptr;
        Model withoutLoginItems(context);
        withoutLoginItems.setLaunchAtLogin(true);
        QVERIFY(!withoutLoginItems.launchAtLogin());
        QVERIFY(!withoutLoginItems.launchAtLoginProblem().isEmpty());
    }
};

TAVELIN_TEST_GUILESS_MAIN(XdgAutostartTest)
#include "tst_xdgautostart.moc"
