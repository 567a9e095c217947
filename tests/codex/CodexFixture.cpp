/*
 * Builds an SQLite database file for tests in one of several schemas and fills its projects,
 * project_roots and threads tables. The constructor opens or creates the file and runs the chosen
 * schema's SQL. Each add method prepares its INSERT on first use, keeps it in a member, and
 * rebinds and reruns it on later calls. close finalises those statements before closing the
 * connection, and the destructor calls close. Any SQLite failure stops the test process with
 * qFatal.
 */
#include "CodexFixture.h"

#include <QFile>

#include <sqlite3.h>

namespace Tavelin::Testing {

namespace {

QByteArray schemaFor(CodexFixture::Schema schema)
{
    // The threads table is assembled from two pieces so that the agent_path column can be included
    // or left out.
    const QByteArray projects = "CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT, position INTEGER);"
                                "CREATE TABLE project_roots (project_id TEXT, path TEXT, position INTEGER);";
    const QByteArray threadsStart = "CREATE TABLE threads (id TEXT PRIMARY KEY, project_id TEXT, cwd TEXT, archived INTEGER,";
    const QByteArray threadsEnd = " updated_at INTEGER, name TEXT, title TEXT);";
    switch (schema) {
    case CodexFixture::Schema::Complete:
        return projects + threadsStart + " agent_path TEXT," + threadsEnd;
    case CodexFixture::Schema::WithoutThreads:
        return projects;
    case CodexFixture::Schema::WithoutAgentPath:
        return projects + threadsStart + threadsEnd;
    // Existing returns an empty script, so the constructor adds no tables and works with whatever
    // the file already holds.
    case CodexFixture::Schema::Existing:
        break;
    }
    return {};
}

void bindText(sqlite3_stmt *statement, int index, const std::optional<QByteArray> &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray need not outlive the call;
    // an empty optional binds SQL NULL.
    if (text)
        sqlite3_bind_text(statement, index, text->constData(), int(text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

} // namespace

CodexFixture::CodexFixture(const QString &path, Schema schema)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_connection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        qFatal("cannot create %s", qPrintable(path));
    // Tests change the database while a background read may be holding it.
    sqlite3_busy_timeout(m_connection, 10000);
    execute(schemaFor(schema).constData());
}

CodexFixture::~CodexFixture()
{
    close();
}

void CodexFixture::addProject(const std::optional<QByteArray> &id, const std::optional<QByteArray> &name, int position)
{
    if (!m_insertProject)
        m_insertProject = prepare("INSERT INTO projects (id, name, position) VALUES (?, ?, ?)");
    bindText(m_insertProject, 1, id);
    bindText(m_insertProject, 2, name);
    sqlite3_bind_int(m_insertProject, 3, position);
    run(m_insertProject);
}

void CodexFixture::addRoot(const QByteArray &projectID, const QByteArray &path, int position)
{
    if (!m_insertRoot)
        m_insertRoot = prepare("INSERT INTO project_roots (project_id, path, position) VALUES (?, ?, ?)");
    bindText(m_insertRoot, 1, projectID);
    bindText(m_insertRoot, 2, path);
    sqlite3_bind_int(m_insertRoot, 3, position);
    run(m_insertRoot);
}

void CodexFixture::addThread(const Thread &thread)
{
    if (!m_insertThread)
        m_insertThread = prepare("INSERT INTO threads (id, project_id, cwd, archived, agent_path, updated_at, name, title)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    bindText(m_insertThread, 1, thread.id);
    bindText(m_insertThread, 2, thread.projectID);
    bindText(m_insertThread, 3, thread.cwd);
    sqlite3_bind_int(m_insertThread, 4, thread.archived);
    bindText(m_insertThread, 5, thread.agentPath);
    // updatedAt is bound as a 64-bit integer, so values beyond the 32-bit range are kept whole.
    sqlite3_bind_int64(m_insertThread, 6, thread.updatedAt);
    bindText(m_insertThread, 7, thread.name);
    bindText(m_insertThread, 8, thread.title);
    run(m_insertThread);
}

void CodexFixture::execute(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_connection, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("fixture statement failed: %s", message);
}

void CodexFixture::close()
{
    // sqlite3_finalize accepts a null pointer, so statements that were never prepared are simply
    // skipped.
    for (sqlite3_stmt *statement : {m_insertProject, m_insertRoot, m_insertThread})
        sqlite3_finalize(statement);
    // Nulling the pointers and the connection lets the destructor's call to close follow an
    // explicit one, since sqlite3_close on a null connection does nothing.
    m_insertProject = m_insertRoot = m_insertThread = nullptr;
    sqlite3_close(m_connection);
    m_connection = nullptr;
}

sqlite3_stmt *CodexFixture::prepare(const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_connection, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("fixture cannot prepare: %s", sqlite3_errmsg(m_connection));
    return statement;
}

void CodexFixture::run(sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        qFatal("fixture insert failed: %s", sqlite3_errmsg(m_connection));
    // Resetting returns the statement to its start so the next call can rebind and step it again.
    // SQLite keeps the old bindings, but every add method rebinds all the parameters anyway.
    sqlite3_reset(statement);
}

} // namespace Tavelin::Testing
