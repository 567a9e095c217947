#pragma once

#include <sqlite3.h>

#include <memory>

namespace Tavelin {

// Owning handles of the SQLite C interface: a connection is closed and a statement finalised
// on every path out of the code that made them.
struct SqliteConnectionCloser
{
    void operator()(sqlite3 *connection) const { sqlite3_close(connection); }
};
struct SqliteStatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

// A lock held by another process (busy, locked) or a stop request (interrupt): the read may
// work later, so it is reported as busy rather than as an unknown schema.
inline bool isTransientSqliteResult(int result)
{
    const int primary = result & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT;
}

} // namespace Tavelin
