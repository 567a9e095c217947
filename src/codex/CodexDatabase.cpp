#include "codex/CodexDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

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

constexpr int BusyTimeoutMilliseconds = 1000;
// How many virtual machine steps pass between looks at the stop flag: often enough to stop
// within a millisecond or so, rarely enough to cost nothing measurable.
constexpr int StopCheckInterval = 1000;

struct ConnectionCloser
{
    void operator()(sqlite3 *connection) const { sqlite3_close(connection); }
};
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Text as stored, with ill-formed UTF-8 replaced rather than trusted.
std::optional<QString> textColumn(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return QString::fromUtf8(text, size);
}

CodexProject projectFromRow(sqlite3_stmt *statement)
{
    CodexProject project;
    project.id = textColumn(statement, 0).value_or(QString());
    project.name = textColumn(statement, 1).value_or(QStringLiteral("Project"));
    project.path = textColumn(statement, 2).value_or(QString());
    project.threadID = textColumn(statement, 3);
    project.threadTitle = textColumn(statement, 4);
    return project;
}

// A lock held by Codex while the schema is read makes preparing fail too; that is the
// same transient condition as a busy step, not an unknown schema. So is a stop request
// that arrives while the schema is read.
bool isTransient(int result)
{
    const int primary = result & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT;
}

// A non-zero answer interrupts the running statement.
int stopRequested(void *stop)
{
    return static_cast<const std::atomic<bool> *>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

QUrl CodexDatabase::home()
{
    const QString configured = qEnvironmentVariable("CODEX_HOME");
    if (!configured.isEmpty())
        return QUrl::fromLocalFile(QFileInfo(configured).absoluteFilePath());
    return QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/.codex"));
}

CodexDatabase::Result CodexDatabase::projects(const QUrl &file, const std::atomic<bool> *stop)
{
    // An empty name would make SQLite open a private temporary database instead, and a
    // relative one starting with "file:" could be read as a URI; an absolute path is neither.
    const QString path = file.isLocalFile() ? QFileInfo(file.toLocalFile()).absoluteFilePath() : QString();
    if (path.isEmpty())
        return CodexError::cannotOpen();

    sqlite3 *rawConnection = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &rawConnection,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(rawConnection);
    if (opened != SQLITE_OK)
        return CodexError::cannotOpen();
    sqlite3_busy_timeout(connection.get(), BusyTimeoutMilliseconds);
    if (stop)
        sqlite3_progress_handler(connection.get(), StopCheckInterval, stopRequested, const_cast<std::atomic<bool> *>(stop));

    sqlite3_stmt *rawStatement = nullptr;
    const int prepared = sqlite3_prepare_v2(connection.get(), ProjectsQuery, -1, &rawStatement, nullptr);
    Statement statement(rawStatement);
    if (prepared != SQLITE_OK)
        return isTransient(prepared) ? CodexError::busy() : CodexError::unsupported();

    QList<CodexProject> projects;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW)
        projects.append(projectFromRow(statement.get()));
    if (stepped != SQLITE_DONE)
        return CodexError::busy();
    return projects;
}

} // namespace Tavelin
