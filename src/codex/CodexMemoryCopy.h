#pragma once

struct sqlite3;

namespace Tavelin {

// Makes Codex's project query fast on large databases without changing it. Codex indexes
// neither threads(cwd) nor project_roots(project_id), and the statement's
// "OR cwd IN (...)" keeps SQLite from using the indexes it has, so on a large history the
// statement scans the threads once per project: tens of seconds. Here the columns the
// statement reads are copied, in one sequential read, into private in-memory tables of the
// same names, types and collations (leaving out threads the statement can never choose),
// and indexed there; the names then resolve to the copies
// on this connection, so the unchanged statement runs against them in milliseconds. The
// database file is only read.
class CodexMemoryCopy
{
public:
    enum class Outcome {
        Copied, // the statement now reads the copies
        Busy, // the database is locked, or a stop was asked for: report busy
        Failed, // something else (a schema the copy cannot mirror, no memory left): the
                // connection holds a partial copy and must not be queried; read directly
    };

    // The copy may take at most this much memory; a larger one fails, for the direct read.
    static constexpr int MaxBytes = 256 * 1024 * 1024;

    static Outcome make(sqlite3 *connection, int maxBytes = MaxBytes);
};

} // namespace Tavelin
