#include "codex/CodexMemoryCopy.h"

#include "codex/SqliteHandles.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <optional>

namespace Tavelin {

namespace {

struct CopiedTable
{
    const char *name;
    QList<const char *> columns;
    // Rows the statement can never choose are left behind. The condition is the statement's
    // own and is evaluated with the same affinities and collations, so it drops exactly the
    // rows the statement would pass over.
    const char *filter;
};

// The tables and columns the project query reads.
const QList<CopiedTable> &copiedTables()
{
    static const QList<CopiedTable> tables = {
        {"projects", {"id", "name", "position"}, ""},
        {"project_roots", {"project_id", "path", "position"}, ""},
        {"threads",
         {"id", "project_id", "cwd", "archived", "agent_path", "updated_at", "name", "title"},
         " WHERE archived = 0 AND (agent_path IS NULL OR agent_path = '/root')"},
    };
    return tables;
}

// The roots index also holds the position and the path: without an index of its own SQLite
// joins the roots of the file through an automatic index on exactly these, so a project with
// two roots at position 0 comes out in the same order from the copy as from the file.
constexpr const char *CopyIndexes[] = {
    "CREATE INDEX temp.threads_project_id ON threads(project_id)",
    "CREATE INDEX temp.threads_cwd ON threads(cwd)",
    "CREATE INDEX temp.project_roots_project_id ON project_roots(project_id, position, path)",
};

constexpr int CopyPageSize = 4096;

using Outcome = CodexMemoryCopy::Outcome;

Outcome failure(int result)
{
    return isTransientSqliteResult(result) ? Outcome::Busy : Outcome::Failed;
}

// The type affinity SQLite derives from a declared type, as one keyword that yields it.
// Comparisons in the statement follow affinity, so the copy keeps it; the declared text
// itself is never put into SQL.
QByteArray affinityOf(const char *declaredType)
{
    const QByteArray type = QByteArray(declaredType ? declaredType : "").toUpper();
    if (type.contains("INT"))
        return "INTEGER";
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"))
        return "TEXT";
    if (type.isEmpty() || type.contains("BLOB"))
        return "BLOB";
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        return "REAL";
    return "NUMERIC";
}

// Equality, IN and ORDER BY follow a column's collation; only the built-in ones can be
// mirrored (any other would not be defined on this connection anyway).
std::optional<QByteArray> builtInCollation(const char *collation)
{
    const QByteArray name = QByteArray(collation ? collation : "BINARY").toUpper();
    if (name == "BINARY" || name == "NOCASE" || name == "RTRIM")
        return name;
    return std::nullopt;
}

struct TableShape
{
    QByteArray definition; // CREATE TEMP TABLE …
    bool hasRowid = false;
};

// The copy's definition from the source's column declarations; the result code on failure.
std::optional<TableShape> shapeOf(sqlite3 *connection, const CopiedTable &table, int *result)
{
    TableShape shape;
    QByteArray columns;
    for (const char *column : table.columns) {
        const char *declaredType = nullptr;
        const char *collation = nullptr;
        *result = sqlite3_table_column_metadata(connection, "main", table.name, column, &declaredType, &collation,
                                                nullptr, nullptr, nullptr);
        if (*result != SQLITE_OK)
            return std::nullopt;
        const std::optional<QByteArray> builtIn = builtInCollation(collation);
        if (!builtIn) {
            *result = SQLITE_ERROR;
            return std::nullopt;
        }
        if (!columns.isEmpty())
            columns += ", ";
        columns += QByteArray(column) + ' ' + affinityOf(declaredType) + " COLLATE " + *builtIn;
    }
    shape.definition = "CREATE TEMP TABLE " + QByteArray(table.name) + " (" + columns + ')';
    // Rows are copied in the order the table keeps them, so that rows the statement ranks
    // alike come out of the copy in the order they come out of the file.
    shape.hasRowid = sqlite3_table_column_metadata(connection, "main", table.name, "rowid", nullptr, nullptr,
                                                   nullptr, nullptr, nullptr)
        == SQLITE_OK;
    return shape;
}

QByteArray copyStatement(const CopiedTable &table, bool hasRowid)
{
    QByteArray columns;
    for (const char *column : table.columns) {
        if (!columns.isEmpty())
            columns += ", ";
        columns += column;
    }
    return "INSERT INTO temp." + QByteArray(table.name) + " SELECT " + columns + " FROM main." + table.name
        + table.filter + (hasRowid ? " ORDER BY rowid" : "");
}

int execute(sqlite3 *connection, const QByteArray &sql)
{
    return sqlite3_exec(connection, sql.constData(), nullptr, nullptr, nullptr);
}

Outcome copyTables(sqlite3 *connection)
{
    for (const CopiedTable &table : copiedTables()) {
        int result = SQLITE_OK;
        const std::optional<TableShape> shape = shapeOf(connection, table, &result);
        if (!shape)
            return failure(result);
        if ((result = execute(connection, shape->definition)) != SQLITE_OK)
            return failure(result);
        if ((result = execute(connection, copyStatement(table, shape->hasRowid))) != SQLITE_OK)
            return failure(result);
    }
    for (const char *index : CopyIndexes) {
        if (const int result = execute(connection, index); result != SQLITE_OK)
            return failure(result);
    }
    return Outcome::Copied;
}

} // namespace

CodexMemoryCopy::Outcome CodexMemoryCopy::make(sqlite3 *connection, int maxBytes)
{
    // Temporary tables live in memory and nowhere else; the limit makes a copy that would
    // grow past it fail (full) rather than take the memory.
    const QByteArray settings = "PRAGMA temp_store = MEMORY; PRAGMA temp.page_size = "
        + QByteArray::number(CopyPageSize) + "; PRAGMA temp.max_page_count = "
        + QByteArray::number(std::max(1, maxBytes / CopyPageSize));
    if (const int result = execute(connection, settings); result != SQLITE_OK)
        return failure(result);

    // One read transaction: the three tables are copied from one state of the file, and the
    // lock on it ends with the copy, before the statement runs.
    if (const int result = execute(connection, "BEGIN"); result != SQLITE_OK)
        return failure(result);
    const Outcome outcome = copyTables(connection);
    if (outcome != Outcome::Copied) {
        execute(connection, "ROLLBACK");
        return outcome;
    }
    if (const int result = execute(connection, "COMMIT"); result != SQLITE_OK)
        return failure(result);
    return Outcome::Copied;
}

} // namespace Tavelin
