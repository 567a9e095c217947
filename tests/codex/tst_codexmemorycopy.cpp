/*
 * Compares CodexProjectQuery on a database file with the same query after CodexMemoryCopy::make()
 * has made its copy on the same connection, over many random databases and four table definitions.
 * generate() builds each database from a seed, so a failing seed names a database that can be made
 * again. Other tests cover tables the copy cannot reproduce, where make() fails and
 * CodexDatabase::projects() still answers as reading the file would, and a size limit that makes
 * the copy fail.
 */
#include "CodexProjectPrinting.h"
#include "TestMain.h"
#include "codex/CodexDatabase.h"
#include "codex/CodexMemoryCopy.h"
#include "codex/CodexProjectQuery.h"
#include "codex/SqliteHandles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using namespace Tavelin;

namespace {

// Table definitions as other versions of Codex (or other writers) could have made them: the
// types, collations, keys and indexes change how the statement compares and orders.
struct Schema
{
    // Used as the data row's name.
    const char *name;
    const char *sql;
};

// Each definition is one row of copyAnswersAsTheFileDoes, which builds 80 seeded databases on it.
const Schema Schemas[] = {
    {"typed",
     "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT, position INTEGER);"
     "CREATE TABLE project_roots (project_id TEXT, path TEXT, position INTEGER);"
     "CREATE TABLE threads (id TEXT PRIMARY KEY, project_id TEXT, cwd TEXT, archived INTEGER, agent_path TEXT,"
     " updated_at INTEGER, name TEXT, title TEXT);"},
    {"untyped",
     "CREATE TABLE projects (id, name, position);"
     "CREATE TABLE project_roots (project_id, path, position);"
     "CREATE TABLE threads (id, project_id, cwd, archived, agent_path, updated_at, name, title);"},
    {"collations and odd types",
     "CREATE TABLE projects (id VARCHAR(40) COLLATE NOCASE, name CLOB, position NUMERIC);"
     "CREATE TABLE project_roots (project_id TEXT COLLATE NOCASE, path TEXT COLLATE RTRIM, position REAL);"
     "CREATE TABLE threads (id TEXT COLLATE NOCASE, project_id TEXT, cwd TEXT COLLATE NOCASE, archived BOOLEAN,"
     " agent_path TEXT COLLATE RTRIM, updated_at DATETIME, name TEXT, title TEXT);"},
    {"keys, without rowid, with indexes",
     "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT, position INTEGER) WITHOUT ROWID;"
     "CREATE TABLE project_roots (project_id TEXT, path TEXT, position INTEGER, PRIMARY KEY (project_id, position));"
     "CREATE TABLE threads (id TEXT PRIMARY KEY, project_id TEXT, cwd TEXT, archived INTEGER, agent_path TEXT,"
     " updated_at INTEGER, name TEXT, title TEXT) WITHOUT ROWID;"
     "CREATE INDEX threads_project ON threads(project_id, updated_at);"
     "CREATE INDEX projects_position ON projects(position);"},
};

// SQL literals drawn from small pools, so that equal, nearly equal (case, trailing spaces,
// number against text) and missing values meet often.
class Values
{
public:
    // The same seed gives the same sequence of picks, so a seed always rebuilds its database.
    explicit Values(quint32 seed)
        : m_random(seed)
    {
    }

    // Picks one literal by the next random number modulo the pool size.
    QByteArray pick(const QList<QByteArray> &pool) { return pool.at(int(m_random() % pool.size())); }
    // chance(3) is true for about 3 calls in 100.
    bool chance(int percent) { return int(m_random() % 100) < percent; }
    int below(int limit) { return int(m_random() % limit); }

    // Ids that differ only in case, NULL, a slash and hash, and bytes cast to text meet the NOCASE
    // collations and text decoding.
    QByteArray projectID()
    {
        return pick({"'p1'", "'p2'", "'P1'", "'p3'", "'a/b#c'", "NULL", "CAST(X'70FF' AS TEXT)", "'p4'", "'p5'"});
    }
    // A trailing space, an upper-case letter and the empty string meet the RTRIM and NOCASE
    // collations.
    QByteArray path() { return pick({"'/w/a'", "'/w/A'", "'/w/b'", "'/w/b '", "'/w/c'", "''", "NULL", "CAST(X'2FC3' AS TEXT)"}); }
    // Repeated entries are picked more often; the text '0', the real 1.0 and NULL test how
    // positions compare across types.
    QByteArray position() { return pick({"0", "0", "1", "2", "'0'", "NULL", "1.0", "-1"}); }
    QByteArray archived() { return pick({"0", "0", "0", "0", "1", "'0'", "NULL", "0.0"}); }
    // NULL is three picks in eight, so most threads have no agent path.
    QByteArray agentPath() { return pick({"NULL", "NULL", "NULL", "'/root'", "'/root '", "'/ROOT'", "'/root/worker'", "''"}); }
    QByteArray updated() { return pick({"1", "2", "3", "3", "'3'", "NULL", "2.5", "1700000000"}); }
    QByteArray text()
    {
        // A rare 10000-character value makes some rows larger than a page.
        if (chance(3))
            return "'" + QByteArray(10000, 'x') + "'";
        return pick({"NULL", "''", "'Fix the build'", "'Tidy up'", "CAST(X'C0AF20E282' AS TEXT)", "'line\nbreak'"});
    }

private:
    std::mt19937 m_random;
};

// Any failure while building is fatal and prints the SQLite message with the statement.
void execute(sqlite3 *connection, const QByteArray &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(connection, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("generating failed: %s in %s", message, sql.constData());
}

// A database of the given schema with a few projects, roots and threads of random content.
void generate(const QString &path, const Schema &schema, quint32 seed)
{
    // Starts from nothing, since every seed reuses the same path.
    QFile::remove(path);
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteConnection connection(raw);
    // For speed; with the journal in memory no journal file is left beside the database.
    execute(connection.get(), "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY");
    execute(connection.get(), schema.sql);
    execute(connection.get(), "BEGIN");
    Values values(seed);
    // Up to 7 projects; INSERT OR IGNORE drops those that break a schema's key.
    const int projects = values.below(8);
    for (int index = 0; index < projects; ++index) {
        execute(connection.get(), "INSERT OR IGNORE INTO projects VALUES (" + values.projectID() + ", " + values.text()
                                      + ", " + values.position() + ")");
    }
    // Up to 9 roots, dropped in the same way when they break a key.
    const int roots = values.below(10);
    for (int index = 0; index < roots; ++index) {
        execute(connection.get(), "INSERT OR IGNORE INTO project_roots VALUES (" + values.projectID() + ", " + values.path()
                                      + ", " + values.position() + ")");
    }
    // Thread ids are unique, also without regard to case: Codex makes them so, and rows that
    // tie on every ranked column would leave the statement's choice to the plan.
    const int threads = values.below(40);
    for (int index = 0; index < threads; ++index) {
        // Ids are "t" followed by below(1000) × 100 + index, with index under 40: a pick of 12 at
        // index 5 gives "t1205", and no two threads share an id.
        execute(connection.get(), "INSERT INTO threads VALUES ('t" + QByteArray::number(values.below(1000) * 100 + index)
                                      + "', " + values.projectID() + ", " + values.path() + ", " + values.archived() + ", "
                                      + values.agentPath() + ", " + values.updated() + ", " + values.text() + ", "
                                      + values.text() + ")");
    }
    execute(connection.get(), "COMMIT");
}

// Gives a null connection when the open fails.
SqliteConnection openReadOnly(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteConnection connection(raw);
    return opened == SQLITE_OK ? std::move(connection) : nullptr;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCodexMemoryCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void copyAnswersAsTheFileDoes_data();
    void copyAnswersAsTheFileDoes();
    void tablesTheCopyCannotMirror_data();
    void tablesTheCopyCannotMirror();
    void copyOverItsLimitFails();

private:
    QString databasePath() const { return m_directory->filePath(QStringLiteral("state_5.sqlite")); }

    std::unique_ptr<QTemporaryDir> m_directory;
};

void TestCodexMemoryCopy::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
}

void TestCodexMemoryCopy::copyAnswersAsTheFileDoes_data()
{
    QTest::addColumn<int>("schema");
    // One data row for each table definition.
    for (int schema = 0; schema < int(std::size(Schemas)); ++schema)
        QTest::newRow(Schemas[schema].name) << schema;
}

void TestCodexMemoryCopy::copyAnswersAsTheFileDoes()
{
    QFETCH(int, schema);
    // Eighty databases per definition; the seed is seed × 7919 plus the definition's index, so
    // seed 2 of definition 1 is 15839.
    constexpr quint32 Databases = 80;
    for (quint32 seed = 1; seed <= Databases; ++seed) {
        generate(databasePath(), Schemas[schema], seed * 7919 + quint32(schema));
        const QByteArray before = fileBytes(databasePath());

        // The answer read straight from the file is the reference.
        const SqliteConnection direct = openReadOnly(databasePath());
        const CodexDatabase::Result expected = CodexProjectQuery::run(direct.get());
        const auto *rows = std::get_if<QList<CodexProject>>(&expected);
        QVERIFY2(rows, qPrintable(QStringLiteral("seed %1").arg(seed)));

        // A second connection on the same file, where make() must succeed for every generated
        // database.
        const SqliteConnection copied = openReadOnly(databasePath());
        QCOMPARE(CodexMemoryCopy::make(copied.get()), CodexMemoryCopy::Outcome::Copied);
        const CodexDatabase::Result fromCopy = CodexProjectQuery::run(copied.get());
        QVERIFY2(std::holds_alternative<QList<CodexProject>>(fromCopy), qPrintable(QStringLiteral("seed %1").arg(seed)));
        // Names the seed before the comparison fails, since the QCOMPARE inside the loop would not
        // show it.
        if (std::get<QList<CodexProject>>(fromCopy) != *rows)
            qWarning("database %u", seed);
        QCOMPARE(std::get<QList<CodexProject>>(fromCopy), *rows);

        // The full read must give the same list as both queries.
        const CodexDatabase::Result read = CodexDatabase::projects(QUrl::fromLocalFile(databasePath()));
        QVERIFY(std::holds_alternative<QList<CodexProject>>(read));
        QCOMPARE(std::get<QList<CodexProject>>(read), *rows);
        // Neither the two connections nor the full read changed the file.
        QCOMPARE(fileBytes(databasePath()), before);
    }
    // Nothing but the database itself was ever written next to it.
    QCOMPARE(QDir(m_directory->path()).entryList(QDir::Files), QStringList{QStringLiteral("state_5.sqlite")});
}

void TestCodexMemoryCopy::tablesTheCopyCannotMirror_data()
{
    QTest::addColumn<QByteArray>("schema");
    QTest::addColumn<std::optional<int>>("error");

    const QByteArray roots = "CREATE TABLE project_roots (project_id TEXT, path TEXT, position INTEGER);"
                             "INSERT INTO project_roots VALUES ('p', '/w/p', 0);";
    const QByteArray projects = "CREATE TABLE projects (id TEXT, name TEXT, position INTEGER);"
                                "INSERT INTO projects VALUES ('p', 'P', 0);";
    // A view in place of the table: make() fails, yet reading the file still finds chat c1.
    QTest::newRow("threads is a view")
        << roots + projects
            + "CREATE TABLE chats (id TEXT, project_id TEXT, cwd TEXT, archived INTEGER, agent_path TEXT,"
              " updated_at INTEGER, name TEXT, title TEXT);"
              "INSERT INTO chats VALUES ('c1', 'p', NULL, 0, NULL, 5, 'Chat', NULL);"
              "CREATE VIEW threads AS SELECT * FROM chats;"
        << std::optional<int>();
    // A collation known only to the writing connection: reading the file fails too, as
    // unsupported.
    QTest::newRow("a collation of Codex's own")
        << roots + projects
            + "CREATE TABLE threads (id TEXT COLLATE codex_order, project_id TEXT, cwd TEXT, archived INTEGER,"
              " agent_path TEXT, updated_at INTEGER, name TEXT, title TEXT);"
        << std::optional<int>(CodexError::Unsupported);
    // Without a threads table the copy fails and the read reports unsupported.
    QTest::newRow("no threads table") << roots + projects << std::optional<int>(CodexError::Unsupported);
}

// Where the copy cannot be made the same, the statement reads the file as it always did.
void TestCodexMemoryCopy::tablesTheCopyCannotMirror()
{
    QFETCH(QByteArray, schema);
    QFETCH(std::optional<int>, error);
    {
        sqlite3 *raw = nullptr;
        // Opened read-write with the custom collation registered, so a table naming it can be
        // created.
        sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        SqliteConnection connection(raw);
        // Codex could define an order of its own; this reader cannot know it.
        sqlite3_create_collation(connection.get(), "codex_order", SQLITE_UTF8, nullptr,
                                 [](void *, int, const void *, int, const void *) { return 0; });
        execute(connection.get(), schema);
    }
    const SqliteConnection copied = openReadOnly(databasePath());
    // make() fails in every row, whether or not the file itself is readable.
    QCOMPARE(CodexMemoryCopy::make(copied.get()), CodexMemoryCopy::Outcome::Failed);

    const CodexDatabase::Result read = CodexDatabase::projects(QUrl::fromLocalFile(databasePath()));
    // Rows with an expected error stop here, after checking its code.
    if (error) {
        QVERIFY(std::holds_alternative<CodexError>(read));
        QCOMPARE(int(std::get<CodexError>(read).code), *error);
        return;
    }
    // What the view over chats yields, read from the file.
    const QList<CodexProject> expected = {
        {QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("/w/p"), QStringLiteral("c1"), QStringLiteral("Chat")}};
    QVERIFY(std::holds_alternative<QList<CodexProject>>(read));
    QCOMPARE(std::get<QList<CodexProject>>(read), expected);
}

void TestCodexMemoryCopy::copyOverItsLimitFails()
{
    // Seed 1 of the typed definition, as the base for the bulk rows below.
    generate(databasePath(), Schemas[0], 1);
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(databasePath()).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        SqliteConnection connection(raw);
        execute(connection.get(), "BEGIN");
        // 400 threads with 500-byte names add about 200 KB to the file.
        for (int index = 0; index < 400; ++index) {
            execute(connection.get(), "INSERT INTO threads VALUES ('bulk" + QByteArray::number(index)
                                          + "', 'p1', '/w/a', 0, NULL, 1, '" + QByteArray(500, 'n') + "', NULL)");
        }
        execute(connection.get(), "COMMIT");
    }
    const SqliteConnection copied = openReadOnly(databasePath());
    // A limit of 64 KB is far below that data, so the copy fails; without the argument the same
    // file copies.
    QCOMPARE(CodexMemoryCopy::make(copied.get(), 64 * 1024), CodexMemoryCopy::Outcome::Failed);

    const SqliteConnection roomy = openReadOnly(databasePath());
    QCOMPARE(CodexMemoryCopy::make(roomy.get()), CodexMemoryCopy::Outcome::Copied);
}

TAVELIN_TEST_GUILESS_MAIN(TestCodexMemoryCopy)
#include "tst_codexmemorycopy.moc"
