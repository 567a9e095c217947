/*
 * Runs the single project statement on an open connection and turns each row into a CodexProject:
 * id, name, first root path, and the newest matching thread's id and display title. Rows come in
 * project position order. A failure to prepare or to step goes to CodexDatabase::errorFor with the
 * stage that failed, so the caller gets either every row or an error, never a partial list.
 */
#include "codex/CodexProjectQuery.h"

#include "codex/SqliteHandles.h"

namespace Tavelin {

namespace {

// Only these tables and columns of Codex's schema are relied on.
constexpr char ProjectsQuery[] =
    "SELECT p.id, p.name, COALESCE(r.path, ''),\n"
    "  (SELECT t.id FROM threads t WHERE t.archived = 0 AND\n"
    "    (t.project_id = p.id OR t.cwd IN (SELECT path FROM project_roots WHERE project_id = p.id))\n"
    "    AND (t.agent_path IS NULL OR t.agent_path = '/root')\n"
    "    ORDER BY t.updated_at DESC, t.id DESC LIMIT 1),\n"
    "  (SELECT COALESCE(NULLIF(t.name, ''), t.title) FROM threads t WHERE t.archived = 0 AND\n"
    "    (t.project_id = p.id OR t.cwd IN (SELECT path FROM project_roots WHERE project_id = p.id))\n"
    "    AND (t.agent_path IS NULL OR t.agent_path = '/root')\n"
    "    ORDER BY t.updated_at DESC, t.id DESC LIMIT 1)\n"
    "FROM projects p LEFT JOIN project_roots r ON r.project_id = p.id AND r.position = 0\n"
    "ORDER BY p.position";

// Text as stored, with ill-formed UTF-8 replaced rather than trusted.
std::optional<QString> textColumn(sqlite3_stmt *statement, int column)
{
    // NULL is checked apart from empty text, so a project with no matching thread keeps no thread
    // rather than an empty one.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    // The text is fetched before its byte count, as SQLite requires for the count to describe that
    // UTF-8 conversion.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return QString::fromUtf8(text, size);
}

CodexProject projectFromRow(sqlite3_stmt *statement)
{
    CodexProject project;
    project.id = textColumn(statement, 0).value_or(QString());
    // A NULL name shows as "Project"; the path cannot be NULL here because the statement already
    // turns it into ''.
    project.name = textColumn(statement, 1).value_or(QStringLiteral("Project"));
    project.path = textColumn(statement, 2).value_or(QString());
    project.threadID = textColumn(statement, 3);
    project.threadTitle = textColumn(statement, 4);
    return project;
}

} // namespace

CodexDatabase::Result CodexProjectQuery::run(sqlite3 *connection)
{
    sqlite3_stmt *rawStatement = nullptr;
    const int prepared = sqlite3_prepare_v2(connection, ProjectsQuery, -1, &rawStatement, nullptr);
    // The statement is owned before the result is checked, so it is finalised on the failure path
    // too.
    SqliteStatement statement(rawStatement);
    if (prepared != SQLITE_OK)
        return CodexDatabase::errorFor(sqlite3_extended_errcode(connection), CodexDatabase::Stage::Prepare);

    QList<CodexProject> projects;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW)
        projects.append(projectFromRow(statement.get()));
    // Anything but SQLITE_DONE, such as a lock or an interrupt, drops the rows gathered so far.
    if (stepped != SQLITE_DONE)
        return CodexDatabase::errorFor(sqlite3_extended_errcode(connection), CodexDatabase::Stage::Step);
    return projects;
}

} // namespace Tavelin
