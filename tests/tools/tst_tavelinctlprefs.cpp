/*
 * Runs the built tavelinctl binary as a child process and checks how its prefs and themes commands
 * list, validate and store preferences. Every run copies the system environment and points
 * XDG_CONFIG_HOME at one temporary directory, so the tool reads and writes
 * tavelin/preferences.json there and never touches the real configuration. init deletes that file
 * before each test function, so each one starts from defaults. run waits for the tool to finish,
 * while startSet returns a still-running process so many writers can overlap. fileBytes reads the
 * stored file back unparsed, so a test can decode its JSON or check that it did not change at all.
 */
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one finished run produced. A default-constructed Result keeps exitCode at -1 with empty
// output, and run returns exactly that when the tool does not finish in time, so a hang shows up
// as exit code -1.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TavelinctlPrefsTest : public QObject
{
    Q_OBJECT

private:
    // Created once for the whole test object and shared by every test function; only the
    // preferences file is removed between tests, so any files a test leaves beside it must be
    // removed by that test.
    QTemporaryDir m_config;

    // The file the tool is expected to use under the overridden XDG_CONFIG_HOME; the tests read it
    // directly to see what was stored.
    QString preferencesPath() const { return m_config.filePath(QStringLiteral("tavelin/preferences.json")); }

    // Blocks for up to 10 seconds. If the tool fails to start or does not finish in that time, the
    // default Result comes back, and the QProcess destructor kills any child still running when
    // the function returns.
    Result run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelinctl"), arguments);
        if (!process.waitForFinished(10000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Starts the same binary with "prefs set key value" but does not wait. The caller owns the
    // process and must call waitForFinished before reading its exit code, and must keep it alive
    // until then, because destroying a QProcess kills its child.
    std::unique_ptr<QProcess> startSet(const QString &key, const QString &value)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        process->setProcessEnvironment(environment);
        process->start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelinctl"),
                       {QStringLiteral("prefs"), QStringLiteral("set"), key, value});
        return process;
    }

    // Returns an empty array when the file is missing or cannot be opened, so "no file" and "empty
    // file" compare equal, and both parse to an empty JSON object.
    QByteArray fileBytes() const
    {
        QFile file(preferencesPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt calls this before every test function and before every data row. Only the file is
    // removed; the tavelin directory, once created, stays.
    void init()
    {
        QFile::remove(preferencesPath());
    }

    // With no file present, each row's value must equal its default. The test also relies on a
    // fixed row order: the third row is glassTint with 0.3.
    void listsEveryPreferenceWithItsDefault()
    {
        const Result result = run({QStringLiteral("prefs"), QStringLiteral("--json")});
        QCOMPARE(result.exitCode, 0);
        const QJsonArray rows = QJsonDocument::fromJson(result.out).array();
        QCOMPARE(rows.size(), 16);
        const QJsonObject tint = rows.at(2).toObject();
        QCOMPARE(tint.value(QStringLiteral("key")).toString(), QStringLiteral("glassTint"));
        QCOMPARE(tint.value(QStringLiteral("value")).toDouble(), 0.3);
        QCOMPARE(tint.value(QStringLiteral("default")).toDouble(), 0.3);
        QVERIFY(!QFile::exists(preferencesPath())); // listing writes nothing
    }

    // Each set converts its text by the key's type: "0.6" becomes a JSON number, "Music,Bar" is
    // split at the comma into a two-string array, and "false" becomes a boolean. All three must be
    // present afterwards, so each set adds its key without dropping the ones stored earlier.
    void storesTypedValues()
    {
        QCOMPARE(run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("glassTint"), QStringLiteral("0.6")}).exitCode, 0);
        QCOMPARE(run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("enabledModules"), QStringLiteral("Music,Bar")}).exitCode, 0);
        QCOMPARE(run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("ambientMotion"), QStringLiteral("false")}).exitCode, 0);
        const QJsonObject stored = QJsonDocument::fromJson(fileBytes()).object();
        QCOMPARE(stored.value(QStringLiteral("glassTint")).toDouble(), 0.6);
        QCOMPARE(stored.value(QStringLiteral("enabledModules")).toArray(),
                 (QJsonArray{QStringLiteral("Music"), QStringLiteral("Bar")}));
        // The fallback is true, so a missing key fails the check instead of passing as false.
        QCOMPARE(stored.value(QStringLiteral("ambientMotion")).toBool(true), false);

        // The plain text listing must show the stored number, not the default.
        const Result listed = run({QStringLiteral("prefs")});
        QVERIFY(listed.out.contains("glassTint = 0.6"));
    }

    // Each row gives the words after "prefs set" and a fragment that the error output must
    // contain. The toggleShortcut rows cover a combination with an unknown key name and one with a
    // key but no modifier.
    void refusesUnknownKeysAndWrongTypes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("unknown key") << QStringList{QStringLiteral("colour"), QStringLiteral("red")} << QByteArray("unknown preference 'colour'");
        QTest::newRow("word for a number") << QStringList{QStringLiteral("glassTint"), QStringLiteral("strong")} << QByteArray("is not a number");
        QTest::newRow("word for a boolean") << QStringList{QStringLiteral("followActivity"), QStringLiteral("yes")} << QByteArray("is not a boolean");
        QTest::newRow("numbers for a list") << QStringList{QStringLiteral("enabledModules"), QStringLiteral("[1,2]")} << QByteArray("is not a string list");
        QTest::newRow("no such key") << QStringList{QStringLiteral("toggleShortcut"), QStringLiteral("Meta+Alt+Foo")}
                                     << QByteArray("'Meta+Alt+Foo' is not a key combination: unknown key name (preference 'toggleShortcut')");
        QTest::newRow("a key alone") << QStringList{QStringLiteral("toggleShortcut"), QStringLiteral("Space")}
                                     << QByteArray("it needs Ctrl, Alt or Meta");
    }

    void refusesUnknownKeysAndWrongTypes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        // First stores a valid value, so the file exists with known content before the failing
        // set.
        QCOMPARE(run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("themeID"), QStringLiteral("rose")}).exitCode, 0);
        const QByteArray before = fileBytes();
        const Result result = run(QStringList{QStringLiteral("prefs"), QStringLiteral("set")} + arguments);
        // A refused value must end with exit code 2 and must leave the file byte for byte as it
        // was; it must not be rewritten or removed.
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), result.err.constData());
        QCOMPARE(fileBytes(), before);
    }

    // Writes JSON that stops in the middle of an object, then checks two things. Listing falls
    // back to defaults and only warns. Setting moves the broken file aside to
    // preferences.json.unreadable, unchanged, and writes a fresh file.
    void warnsWhenTheFileIsUnreadable()
    {
        QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
        QFile file(preferencesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"glassTint\": 0.9,");
        file.close();

        // Listing still succeeds, reports glassTint as its default rather than the 0.9 in the
        // broken file, and names both the file and the .unreadable name it would use.
        const Result listed = run({QStringLiteral("prefs")});
        QCOMPARE(listed.exitCode, 0);
        QVERIFY(listed.out.contains("glassTint = 0.3 (default)"));
        QVERIFY2(listed.err.contains(preferencesPath().toUtf8() + " could not be read"), listed.err.constData());
        QVERIFY2(listed.err.contains(preferencesPath().toUtf8() + ".unreadable"), listed.err.constData());
        QVERIFY(QFile::exists(preferencesPath())); // listing moves nothing

        // The set succeeds and says where the old file went. The file kept aside must hold the
        // original broken bytes exactly.
        const Result set = run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("glassTint"), QStringLiteral("0.4")});
        QCOMPARE(set.exitCode, 0);
        QVERIFY2(set.err.contains("it was moved to " + preferencesPath().toUtf8() + ".unreadable"), set.err.constData());
        QFile aside(preferencesPath() + QStringLiteral(".unreadable"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"glassTint\": 0.9,"));
        // Once the new file parses, listing prints no warning at all. The aside file is removed
        // because the directory outlives this test.
        QVERIFY(run({QStringLiteral("prefs")}).err.isEmpty());
        QFile::remove(aside.fileName());
    }

    // Two entries that a plain blocking read never gets past: a named pipe with no writer, whose
    // open blocks, and a symbolic link to /dev/zero, which never reaches end of file.
    void neverHangsOnAFifoOrADevice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    }

    // The tool must treat both entries as unreadable instead of blocking; run's 10-second limit
    // turns a hang into exit code -1.
    void neverHangsOnAFifoOrADevice()
    {
        QFETCH(QString, kind);
        QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(preferencesPath()).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), preferencesPath()));

        const Result listed = run({QStringLiteral("prefs")});
        QCOMPARE(listed.exitCode, 0); // -1 when it hung until the time-out
        QVERIFY(listed.err.contains("could not be read"));
        // A set then replaces the entry with a regular file holding only the new key, so nothing
        // read from the bad entry is carried over.
        QCOMPARE(run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("themeID"), QStringLiteral("rose")}).exitCode, 0);
        QCOMPARE(QJsonDocument::fromJson(fileBytes()).object(), (QJsonObject{{QStringLiteral("themeID"), QStringLiteral("rose")}}));
        // What was there is kept aside as it was: still a FIFO, or still the link.
        const QFileInfo aside(preferencesPath() + QStringLiteral(".unreadable"));
        // For the pipe, the aside entry exists but is not a regular file; for the link,
        // QFileInfo::isSymLink looks at the link itself, so the link was moved, not the device
        // behind it.
        QVERIFY(kind == QLatin1String("fifo") ? !aside.isFile() && aside.exists() : aside.isSymLink());
        QFile::remove(aside.filePath());
    }

    // All ten processes of a round are started before any is waited on, so their read, change and
    // write cycles overlap. A writer that read the file before another one wrote, and then wrote
    // back its older copy, would drop that key, and the check would report "round N lost key".
    void concurrentWritersOfDifferentKeysLoseNothing()
    {
        // Ten programs store ten keys at the same moment, round after round: each round's ten
        // values must all be in the file afterwards.
        constexpr int Rounds = 20;
        // Twenty rounds keep the shortcut letter within A to T. For example, round 3 uses word
        // "r3", number "3.5", flag "true" and shortcut "Ctrl+Alt+D".
        for (int round = 0; round < Rounds; ++round) {
            const QString word = QStringLiteral("r%1").arg(round);
            const QString number = QString::number(round + 0.5);
            const QString flag = round % 2 ? QStringLiteral("true") : QStringLiteral("false");
            const QList<std::pair<QString, QString>> writes{
                {QStringLiteral("theme"), word},
                {QStringLiteral("themeID"), word},
                {QStringLiteral("musicStyle"), word},
                {QStringLiteral("glassTint"), number},
                {QStringLiteral("cameraWidth"), number},
                {QStringLiteral("ambientMotion"), flag},
                {QStringLiteral("followActivity"), flag},
                {QStringLiteral("enabledModules"), word},
                {QStringLiteral("pinnedCodexProjects"), word},
                {QStringLiteral("toggleShortcut"), QStringLiteral("Ctrl+Alt+") + QChar(u'A' + round)},
            };
            // Each process is held by a unique_ptr in the vector so it stays alive, and is not
            // killed, until the waits below.
            std::vector<std::unique_ptr<QProcess>> writers;
            for (const auto &[key, value] : writes)
                writers.push_back(startSet(key, value));
            for (const auto &writer : writers) {
                QVERIFY(writer->waitForFinished(20000));
                QCOMPARE(writer->exitCode(), 0);
            }
            const QJsonObject stored = QJsonDocument::fromJson(fileBytes()).object();
            for (const auto &[key, value] : writes) {
                // The expected JSON follows each key's type: glassTint and cameraWidth store round
                // + 0.5 as a number; the two flags store a boolean that is true on odd rounds; the
                // two list keys store a one-element array, because the word has no comma; every
                // other key stores the text as given.
                const QJsonValue expected = key == QLatin1String("glassTint") || key == QLatin1String("cameraWidth")
                    ? QJsonValue(round + 0.5)
                    : key == QLatin1String("ambientMotion") || key == QLatin1String("followActivity")
                    ? QJsonValue(round % 2 == 1)
                    : key == QLatin1String("enabledModules") || key == QLatin1String("pinnedCodexProjects")
                    ? QJsonValue(QJsonArray{word})
                    : QJsonValue(value);
                QVERIFY2(stored.value(key) == expected, qPrintable(QStringLiteral("round %1 lost %2").arg(round).arg(key)));
            }
        }
    }

    // A lock file on its own must not block a write; only a held flock on it should. Even a lock
    // that is never released must not stop the write for good.
    void aLockLeftBehindOrHeldForeverDoesNotStopAWrite()
    {
        QDir().mkpath(QFileInfo(preferencesPath()).absolutePath());
        const QByteArray lockPath = QFile::encodeName(preferencesPath() + QStringLiteral(".lock"));
        // Left behind by a writer that died: the file alone holds nothing.
        QFile leftBehind(QString::fromLocal8Bit(lockPath));
        QVERIFY(leftBehind.open(QIODevice::WriteOnly));
        leftBehind.close();
        // The empty lock file left behind is not locked by anyone, so this set must succeed.
        QCOMPARE(run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("themeID"), QStringLiteral("rose")}).exitCode, 0);

        // Held by a program that never lets go: the write still happens, after a short wait.
        const int holder = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
        // The test process itself takes the exclusive lock with LOCK_NB, so this step fails at
        // once rather than waiting if the lock cannot be had. O_CLOEXEC keeps the descriptor out
        // of the tool's process.
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        // The tool must give up waiting for the held lock and still write, all within run's
        // 10-second limit.
        const Result held = run({QStringLiteral("prefs"), QStringLiteral("set"), QStringLiteral("glassTint"), QStringLiteral("0.7")});
        ::close(holder);
        // The descriptor is already closed at this point, since any failing check below returns
        // from the function. Both the earlier themeID and the new glassTint must be in the file.
        QCOMPARE(held.exitCode, 0);
        const QJsonObject stored = QJsonDocument::fromJson(fileBytes()).object();
        QCOMPARE(stored.value(QStringLiteral("themeID")).toString(), QStringLiteral("rose"));
        QCOMPARE(stored.value(QStringLiteral("glassTint")).toDouble(), 0.7);
    }

    // The themes listing in JSON must hold ten entries, with graphite first.
    void listsTheThemes()
    {
        const Result result = run({QStringLiteral("themes"), QStringLiteral("--json")});
        QCOMPARE(result.exitCode, 0);
        const QJsonArray themes = QJsonDocument::fromJson(result.out).array();
        QCOMPARE(themes.size(), 10);
        QCOMPARE(themes.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("graphite"));
    }
};

TAVELIN_TEST_GUILESS_MAIN(TavelinctlPrefsTest)
#include "tst_tavelinctlprefs.moc"
