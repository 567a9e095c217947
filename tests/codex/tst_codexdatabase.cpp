/*
 * Tests CodexDatabase reading a Codex state database from real SQLite files, made by CodexFixture
 * or written byte by byte. read() records the file's bytes before each read and cleanup() compares
 * them afterwards, so every test that goes through read() also checks that reading leaves the file
 * unchanged; tests with no comparable file reset m_bytesBeforeRead. The cases cover where the home
 * folder is found, which failures map to which CodexError code, locks and timeouts, decoding of
 * ill-formed text, which thread each project gets, write-ahead log files and stop requests.
 */
#include "CodexFixture.h"
#include "CodexProjectPrinting.h"
#include "TestMain.h"
#include "codex/CodexDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>

using namespace Tavelin;
using Tavelin::Testing::CodexFixture;

namespace {

using Thread = CodexFixture::Thread;

// Gives empty bytes when the file cannot be opened, so a missing file and an empty one compare
// alike.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A QVERIFY in a void helper returns only from the helper; callers check
// QTest::currentTestFailed() afterwards.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The error side of a Result, or nullopt when the read succeeded, so comparing with nullopt
// asserts success.
std::optional<CodexError> errorOf(const CodexDatabase::Result &result)
{
    if (const auto *error = std::get_if<CodexError>(&result))
        return *error;
    return std::nullopt;
}

// An empty list when the Result holds an error, so a failed read shows up as a size mismatch.
QList<CodexProject> projectsOf(const CodexDatabase::Result &result)
{
    if (const auto *projects = std::get_if<QList<CodexProject>>(&result))
        return *projects;
    return {};
}

} // namespace

class TestCodexDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void home_data();
    void home();
    void missingFileIsNotCreated();
    void unreadableFiles_data();
    void unreadableFiles();
    void causesOfFailureGiveTheirCodes_data();
    void causesOfFailureGiveTheirCodes();
    void fifoInPlaceOfTheDatabaseFailsAtOnce();
    void lockedDatabaseIsBusyAfterTheTimeout();
    void readsProjectFields();
    void choosesLatestQualifyingThread_data();
    void choosesLatestQualifyingThread();
    void readsWriteAheadLogDatabases();
    void stopRequestAbandonsTheRead();

private:
    QString databasePath() const { return m_directory->filePath(QStringLiteral("state_5.sqlite")); }
    // Reads the database and remembers its bytes, which cleanup() requires to be unchanged.
    CodexDatabase::Result read();
    void writeHotJournal(const QString &path);

    // Replaced in every init(), which deletes the previous test's folder and files.
    std::unique_ptr<QTemporaryDir> m_directory;
    // Set by read(); while set, cleanup() requires the database file to still hold exactly these
    // bytes.
    std::optional<QByteArray> m_bytesBeforeRead;
    // CODEX_HOME as it was before the test, put back in cleanup() because home() sets or unsets
    // it.
    QByteArray m_codexHome;
};

void TestCodexDatabase::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    // Cleared for each test, so a comparison never carries over from the previous one.
    m_bytesBeforeRead.reset();
    m_codexHome = qgetenv("CODEX_HOME");
}

void TestCodexDatabase::cleanup()
{
    qputenv("CODEX_HOME", m_codexHome);
    // cleanup() runs after the body even when it failed, so a read that wrote to the file fails
    // the test.
    if (m_bytesBeforeRead)
        QCOMPARE(fileBytes(databasePath()), *m_bytesBeforeRead);
}

CodexDatabase::Result TestCodexDatabase::read()
{
    m_bytesBeforeRead = fileBytes(databasePath());
    // projects() takes a file URL rather than a path.
    return CodexDatabase::projects(QUrl::fromLocalFile(databasePath()));
}

void TestCodexDatabase::home_data()
{
    QTest::addColumn<std::optional<QString>>("variable");
    QTest::addColumn<QString>("expected");

    // With CODEX_HOME unset or empty, the home is .codex in the user's home folder.
    const QString defaultHome = QDir::homePath() + QStringLiteral("/.codex");
    QTest::newRow("unset") << std::optional<QString>() << defaultHome;
    QTest::newRow("empty") << std::optional<QString>(QString()) << defaultHome;
    QTest::newRow("absolute folder") << std::optional<QString>(QStringLiteral("/srv/codex home"))
                                     << QStringLiteral("/srv/codex home");
    // A relative value is resolved against the current working directory, not the home folder.
    QTest::newRow("relative folder") << std::optional<QString>(QStringLiteral("codex"))
                                     << QDir::currentPath() + QStringLiteral("/codex");
}

void TestCodexDatabase::home()
{
    QFETCH(std::optional<QString>, variable);
    QFETCH(QString, expected);

    // An empty value is set rather than unset, so the "empty" row differs from "unset".
    if (variable)
        qputenv("CODEX_HOME", variable->toUtf8());
    else
        qunsetenv("CODEX_HOME");
    QCOMPARE(CodexDatabase::home(), QUrl::fromLocalFile(expected));
}

void TestCodexDatabase::missingFileIsNotCreated()
{
    // Both the file and the folder above it are missing.
    const QString path = m_directory->filePath(QStringLiteral("absent/state_5.sqlite"));
    const CodexDatabase::Result result = CodexDatabase::projects(QUrl::fromLocalFile(path));

    QCOMPARE(errorOf(result), CodexError::cannotOpen());
    // cannotOpen carries code 1 and a fixed message, in the "Codex" error domain.
    QCOMPARE(CodexError::cannotOpen().code, 1);
    QCOMPARE(CodexError::cannotOpen().message,
             QStringLiteral("Codex\u2019s local project database could not be opened."));
    QCOMPARE(CodexError::domain(), QStringLiteral("Codex"));
    // Opening neither creates the file nor the folder above it.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(m_directory->filePath(QStringLiteral("absent"))));

    // Opened in place of the directory, a file that is not there is not made either.
    QCOMPARE(errorOf(read()), CodexError::cannotOpen());
    QVERIFY(!QFileInfo::exists(databasePath()));
    // What read() recorded are the bytes of a missing file; dropping them makes cleanup() skip the
    // comparison.
    m_bytesBeforeRead.reset();
}

void TestCodexDatabase::unreadableFiles_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("code");

    // The code follows the cause: a file that is no readable database cannot be opened (1),
    // a schema without the tables or columns asked for is not supported (2). Neither is
    // "busy": refreshing would never help.
    QTest::newRow("text file") << QStringLiteral("text") << int(CodexError::CannotOpen);
    // A zero-byte file opens as an empty database, so it lacks the tables instead of being
    // unreadable.
    QTest::newRow("empty file") << QStringLiteral("empty") << int(CodexError::Unsupported);
    QTest::newRow("no threads table") << QStringLiteral("no threads") << int(CodexError::Unsupported);
    QTest::newRow("threads without agent_path") << QStringLiteral("no agent_path") << int(CodexError::Unsupported);
    // The truncated and corrupt files are built below from a database of 400 projects.
    QTest::newRow("truncated") << QStringLiteral("truncated") << int(CodexError::CannotOpen);
    QTest::newRow("corrupt table page") << QStringLiteral("corrupt page") << int(CodexError::CannotOpen);
    // writeHotJournal() leaves a database beside the journal of a transaction that never finished.
    QTest::newRow("hot journal of a crashed writer") << QStringLiteral("hot journal") << int(CodexError::CannotOpen);
    QTest::newRow("directory") << QStringLiteral("directory") << int(CodexError::CannotOpen);
}

void TestCodexDatabase::unreadableFiles()
{
    QFETCH(QString, content);
    QFETCH(int, code);

    const QString path = databasePath();
    // SQLite's default page size; the cut and the overwrite below work on whole pages.
    constexpr int PageSize = 4096;
    if (content == QLatin1String("text")) {
        // 6400 bytes of text with no SQLite header.
        writeFile(path, QByteArray("not a database\n").repeated(400));
    } else if (content == QLatin1String("empty")) {
        writeFile(path, {});
    } else if (content == QLatin1String("no threads")) {
        // The temporary fixture is destroyed at the end of the statement, before the read.
        CodexFixture(path, CodexFixture::Schema::WithoutThreads).addProject("p", "Project P", 0);
    } else if (content == QLatin1String("no agent_path")) {
        CodexFixture(path, CodexFixture::Schema::WithoutAgentPath).addProject("p", "Project P", 0);
    } else if (content == QLatin1String("directory")) {
        // A directory stands at the database path, so there is no file to open.
        QVERIFY(QDir().mkpath(path));
    } else if (content == QLatin1String("hot journal")) {
        writeHotJournal(path);
    } else {
        {
            // Scoped so the fixture is gone before the file is read back and rewritten.
            CodexFixture fixture(path);
            // 400 names of 300 bytes in one transaction come to about 120 KB, well over the 20
            // pages of 4096 bytes required below.
            fixture.execute("BEGIN");
            for (int index = 0; index < 400; ++index)
                fixture.addProject(QByteArray::number(index), QByteArray(300, 'n'), index);
            fixture.execute("COMMIT");
        }
        QByteArray bytes = fileBytes(path);
        // Makes sure both the cut at 8 pages and the page overwritten at offset 12 × 4096 lie
        // inside the file.
        QVERIFY(bytes.size() > 20 * PageSize);
        // Truncation keeps only the first 8 of more than 20 pages; otherwise the thirteenth page
        // is overwritten with one repeated filler byte.
        if (content == QLatin1String("truncated"))
            bytes.truncate(8 * PageSize);
        else
            bytes.replace(12 * PageSize, PageSize, QByteArray(PageSize, '\xA5'));
        writeFile(path, bytes);
    }
    // Stops here if a helper's QVERIFY failed, since that returned only from the helper.
    QVERIFY(!QTest::currentTestFailed());

    // read() records the bytes first, so cleanup() also checks that the failed read wrote nothing.
    const CodexDatabase::Result result = read();
    QVERIFY(errorOf(result));
    QCOMPARE(int(errorOf(result)->code), code);
    // A directory has no file content to compare.
    if (content == QLatin1String("directory"))
        m_bytesBeforeRead.reset();
}

// A database and the rollback journal a writer left when it crashed mid-transaction: a
// read-only connection cannot roll it back.
void TestCodexDatabase::writeHotJournal(const QString &path)
{
    // Built under another name so that copies can be taken while a writer is still in the middle
    // of a transaction on it.
    const QString writing = m_directory->filePath(QStringLiteral("writing.sqlite"));
    {
        CodexFixture fixture(writing);
        fixture.execute("BEGIN");
        for (int index = 0; index < 200; ++index)
            fixture.addProject(QByteArray::number(index), QByteArray(300, 'n'), index);
        fixture.execute("COMMIT");
    }
    // A second connection on the finished file; Existing keeps the fixture from making the schema
    // again.
    CodexFixture writer(writing, CodexFixture::Schema::Existing);
    // With a one-page cache the writer must spill changed pages into the database file before
    // committing, so the journal holds the original pages.
    writer.execute("PRAGMA cache_size = 1");
    writer.execute("BEGIN");
    // Changes all 200 rows, more than the one-page cache can hold.
    writer.execute("UPDATE projects SET name = 'changed by a writer that then crashed'");
    QVERIFY(QFileInfo::exists(writing + QStringLiteral("-journal")));
    // Copies taken mid-transaction: the database with its half-written pages and the journal that
    // would undo them.
    writeFile(path, fileBytes(writing));
    writeFile(path + QStringLiteral("-journal"), fileBytes(writing + QStringLiteral("-journal")));
    // Only the original is rolled back; the copies at path keep their hot journal.
    writer.execute("ROLLBACK");
}

void TestCodexDatabase::causesOfFailureGiveTheirCodes_data()
{
    // Each row passes one SQLite result code, and the stage it came from, straight to errorFor().
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("preparing");
    QTest::addColumn<int>("code");
    // While preparing, SQLITE_ERROR stands for a missing table or column, so it is unsupported.
    QTest::newRow("missing table") << SQLITE_ERROR << true << int(CodexError::Unsupported);
    QTest::newRow("locked on prepare") << SQLITE_LOCKED << true << int(CodexError::Busy);
    QTest::newRow("busy on step") << SQLITE_BUSY << false << int(CodexError::Busy);
    QTest::newRow("busy recovering") << SQLITE_BUSY_RECOVERY << false << int(CodexError::Busy);
    // An interrupt, which a stop request causes, counts as busy, so a refresh can try again.
    QTest::newRow("stopped") << SQLITE_INTERRUPT << false << int(CodexError::Busy);
    QTest::newRow("not a database") << SQLITE_NOTADB << true << int(CodexError::CannotOpen);
    QTest::newRow("corrupt page") << SQLITE_CORRUPT << false << int(CodexError::CannotOpen);
    QTest::newRow("hot journal") << SQLITE_READONLY_ROLLBACK << true << int(CodexError::CannotOpen);
    QTest::newRow("WAL in a read-only folder") << SQLITE_CANTOPEN << true << int(CodexError::CannotOpen);
    QTest::newRow("WAL index cannot be set up") << SQLITE_READONLY_CANTINIT << true << int(CodexError::CannotOpen);
    QTest::newRow("I/O error") << SQLITE_IOERR_SHORT_READ << false << int(CodexError::CannotOpen);
    // The same SQLITE_ERROR while stepping counts as an unreadable file, not a schema problem.
    QTest::newRow("generic error while stepping") << SQLITE_ERROR << false << int(CodexError::CannotOpen);
}

void TestCodexDatabase::causesOfFailureGiveTheirCodes()
{
    QFETCH(int, result);
    QFETCH(bool, preparing);
    QFETCH(int, code);
    const CodexError error =
        CodexDatabase::errorFor(result, preparing ? CodexDatabase::Stage::Prepare : CodexDatabase::Stage::Step);
    QCOMPARE(int(error.code), code);
}

void TestCodexDatabase::fifoInPlaceOfTheDatabaseFailsAtOnce()
{
    // SQLite would open it and wait for a writer for ever.
    QCOMPARE(mkfifo(QFile::encodeName(databasePath()).constData(), 0600), 0);
    // Five seconds bounds the wait; an open that blocked on the FIFO would hang here.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(errorOf(CodexDatabase::projects(QUrl::fromLocalFile(databasePath()))), CodexError::cannotOpen());
    QVERIFY(timer.elapsed() < 5000);
}

void TestCodexDatabase::lockedDatabaseIsBusyAfterTheTimeout()
{
    // This connection stays open for the whole test and holds the lock.
    CodexFixture codex(databasePath());
    codex.addProject("p", "Project P", 0);
    // An exclusive transaction keeps every other connection from reading.
    codex.execute("BEGIN EXCLUSIVE");

    QElapsedTimer timer;
    timer.start();
    const CodexDatabase::Result result = read();
    const qint64 waited = timer.elapsed();

    QCOMPARE(errorOf(result), CodexError::busy());
    QCOMPARE(CodexError::busy().message, QStringLiteral("Codex is busy. Please refresh."));
    // At least 900 ms shows the reader waited on the lock; under 5000 ms shows it then gave up.
    QVERIFY2(waited >= 900 && waited < 5000, qPrintable(QString::number(waited)));
    // Ends the transaction before the fixture closes.
    codex.execute("COMMIT");
}

void TestCodexDatabase::readsProjectFields()
{
    {
        // Scoped so the fixture is gone before read().
        CodexFixture codex(databasePath());
        // Projects are added out of order; the expected list follows their positions 0, 1, 2, 3.
        codex.addProject("unnamed", std::nullopt, 2);
        codex.addProject("alpha", "Alpha", 1);
        // The root at position 0 becomes alpha's path, although it is added second.
        codex.addRoot("alpha", "/work/alpha-docs", 1);
        codex.addRoot("alpha", "/work/alpha", 0);
        // Ill-formed UTF-8 in the project id, name, root, thread id and thread name; the expected
        // list shows each bad sequence as replacement characters, two of them after "chat ".
        codex.addProject("caf\xC3", "Caf\xC3\xA9 \xFF", 0);
        codex.addRoot("caf\xC3", "/work/caf\xE9", 0);
        codex.addThread(Thread("th\xFFread").project("caf\xC3").updated(1).named("chat \xC0\xAF"));
        // A project without an id is still listed, with an empty id.
        codex.addProject(std::nullopt, "No id", 3);
    }

    const QChar replacement(QChar::ReplacementCharacter);
    // A project without a name gets "Project", and one without roots an empty path.
    const QList<CodexProject> expected = {
        {QStringLiteral("caf") + replacement, QStringLiteral("Café ") + replacement, QStringLiteral("/work/caf") + replacement,
         QStringLiteral("th") + replacement + QStringLiteral("read"),
         QStringLiteral("chat ") + replacement + replacement},
        {QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("/work/alpha"), std::nullopt, std::nullopt},
        {QStringLiteral("unnamed"), QStringLiteral("Project"), QString(), std::nullopt, std::nullopt},
        {QString(), QStringLiteral("No id"), QString(), std::nullopt, std::nullopt},
    };
    const CodexDatabase::Result result = read();
    QCOMPARE(errorOf(result), std::nullopt);
    QCOMPARE(projectsOf(result), expected);
}

void TestCodexDatabase::choosesLatestQualifyingThread_data()
{
    QTest::addColumn<QList<Thread>>("threads");
    QTest::addColumn<std::optional<QString>>("threadID");
    QTest::addColumn<std::optional<QString>>("threadTitle");

    // Wraps a literal as a present optional, to compare with the read's optional fields.
    const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
    const std::optional<QString> none;

    // With no qualifying thread, both the id and the title are absent.
    QTest::newRow("no threads") << QList<Thread>{} << none << none;
    QTest::newRow("only another project's threads")
        << QList<Thread>{Thread("t1").project("other").updated(9).named("x")} << none << none;
    // The newer thread is inserted first here, so insertion order cannot be what decides.
    QTest::newRow("latest update wins")
        << QList<Thread>{Thread("t2").project("p").updated(20).named("new"),
                         Thread("t1").project("p").updated(10).named("old")}
        << text("t2") << text("new");
    QTest::newRow("archived never chosen")
        << QList<Thread>{Thread("t1").project("p").updated(10).named("kept"),
                         Thread("t2").project("p").archive().updated(20).named("archived")}
        << text("t1") << text("kept");
    // The agent path "/root" qualifies, but "/root/worker" and the empty path do not, although
    // both were updated later.
    QTest::newRow("sub-agent never chosen")
        << QList<Thread>{Thread("t1").project("p").agent("/root").updated(10).named("main"),
                         Thread("t2").project("p").agent("/root/worker").updated(20).named("worker"),
                         Thread("t3").project("p").agent("").updated(30).named("empty path")}
        << text("t1") << text("main");
    // A thread without a project id still belongs to p when its cwd is one of p's roots, here the
    // second one, and it wins by being later.
    QTest::newRow("cwd in a project root")
        << QList<Thread>{Thread("t1").project("p").updated(20).named("by id"),
                         Thread("t2").folder("/work/p-docs").updated(30).named("by folder")}
        << text("t2") << text("by folder");
    // A cwd inside another project's root does not count for p, although t2 is later.
    QTest::newRow("cwd in another project's root")
        << QList<Thread>{Thread("t1").project("p").updated(20).named("by id"),
                         Thread("t2").folder("/work/other").updated(30).named("elsewhere")}
        << text("t1") << text("by id");
    // On equal updates the greatest id wins: "t-c" over "t-b" and "t-a", whatever the insertion
    // order.
    QTest::newRow("tie goes to the greater id")
        << QList<Thread>{Thread("t-b").project("p").updated(20).named("b"),
                         Thread("t-c").project("p").updated(20).named("c"),
                         Thread("t-a").project("p").updated(20).named("a")}
        << text("t-c") << text("c");
    // An empty name falls back to the title.
    QTest::newRow("empty name uses the title")
        << QList<Thread>{Thread("t1").project("p").updated(1).named("").titled("Title")}
        << text("t1") << text("Title");
    // A missing name also falls back to the title.
    QTest::newRow("missing name uses the title")
        << QList<Thread>{Thread("t1").project("p").updated(1).titled("Title")} << text("t1")
        << text("Title");
    // An empty name with an empty title gives an empty title, not an absent one.
    QTest::newRow("both empty give an empty title")
        << QList<Thread>{Thread("t1").project("p").updated(1).named("").titled("")} << text("t1")
        << text("");
    // With neither a name nor a title the thread is still chosen, but its title is absent.
    QTest::newRow("neither name nor title")
        << QList<Thread>{Thread("t1").project("p").updated(1)} << text("t1") << none;
}

void TestCodexDatabase::choosesLatestQualifyingThread()
{
    QFETCH(QList<Thread>, threads);
    QFETCH(std::optional<QString>, threadID);
    QFETCH(std::optional<QString>, threadTitle);

    {
        // Scoped so the fixture is gone before read().
        CodexFixture codex(databasePath());
        // p has two roots, so a cwd can match a root that is not its first; "other" owns
        // "/work/other".
        codex.addProject("p", "P", 0);
        codex.addRoot("p", "/work/p", 0);
        codex.addRoot("p", "/work/p-docs", 1);
        codex.addProject("other", "Other", 1);
        codex.addRoot("other", "/work/other", 0);
        for (const Thread &thread : threads)
            codex.addThread(thread);
    }

    const QList<CodexProject> projects = projectsOf(read());
    // Both projects are listed whatever the threads are; only p's thread fields change from row to
    // row.
    QCOMPARE(projects.size(), 2);
    // p, at position 0, comes first.
    QCOMPARE(projects.first().id, QStringLiteral("p"));
    QCOMPARE(projects.first().threadID, threadID);
    QCOMPARE(projects.first().threadTitle, threadTitle);
}

void TestCodexDatabase::readsWriteAheadLogDatabases()
{
    // Held by pointer so the writer can be closed in the middle of the test.
    auto codex = std::make_unique<CodexFixture>(databasePath());
    // In WAL mode committed rows go to the -wal file first, not into the main database file.
    codex->execute("PRAGMA journal_mode = WAL");
    codex->addProject("p", "In the log", 0);

    // While Codex has it open the rows are still in the log, next to the database file.
    QList<CodexProject> projects = projectsOf(read());
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects.first().name, QStringLiteral("In the log"));
    // Checked here while the writer is still open, besides cleanup()'s check at the end.
    QCOMPARE(fileBytes(databasePath()), *m_bytesBeforeRead);

    // Once Codex has quit there is no shared-memory file to attach to.
    codex.reset();
    // The second read has only what Codex left after quitting, and must still find the row.
    projects = projectsOf(read());
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects.first().name, QStringLiteral("In the log"));
}

void TestCodexDatabase::stopRequestAbandonsTheRead()
{
    {
        CodexFixture codex(databasePath());
        // 500 threads of p in one transaction, updated 0 to 499.
        codex.execute("BEGIN");
        codex.addProject("p", "P", 0);
        for (int index = 0; index < 500; ++index)
            codex.addThread(Thread(QByteArray::number(index)).project("p").updated(index));
        codex.execute("COMMIT");
    }
    const QUrl file = QUrl::fromLocalFile(databasePath());

    // A flag already set before the call: the read is abandoned and reported as busy.
    const std::atomic<bool> stop = true;
    QCOMPARE(errorOf(CodexDatabase::projects(file, &stop)), CodexError::busy());

    // With a clear flag the same file reads fully; thread "499" has the latest update.
    const std::atomic<bool> carryOn = false;
    const QList<CodexProject> projects = projectsOf(CodexDatabase::projects(file, &carryOn));
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects.first().threadID, QStringLiteral("499"));
}

TAVELIN_TEST_GUILESS_MAIN(TestCodexDatabase)
#include "tst_codexdatabase.moc"
