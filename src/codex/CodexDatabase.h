#pragma once

#include "codex/CodexError.h"
#include "codex/CodexProject.h"

#include <QList>
#include <QUrl>

#include <atomic>
#include <variant>

namespace Tavelin {

// Reads the Codex desktop app's own SQLite database, strictly read-only: one entry per
// project with the project's most recently updated local chat.
class CodexDatabase
{
public:
    using Result = std::variant<QList<CodexProject>, CodexError>;

    // $CODEX_HOME when set, otherwise ~/.codex, as a file URL.
    static QUrl home();

    // Runs the project query against the database file. Synchronous; the connection is
    // opened, used and closed on the calling thread, and a lock held by Codex blocks it for
    // at most about a second. Setting *stop from another thread abandons a long query soon
    // after, as the busy failure. The query runs on an indexed in-memory copy of the tables
    // it reads when that can be made, else on the file itself; the answer is the same.
    static Result projects(const QUrl &file, const std::atomic<bool> *stop = nullptr);

    enum class Stage { Prepare, Step };
    // The failure an SQLite result code stands for, by its cause: cannot be read (1), an
    // unknown schema (2), or busy or locked for now (3).
    static CodexError errorFor(int sqliteResult, Stage stage);
};

} // namespace Tavelin
