#pragma once

#include "codex/CodexDatabase.h"

struct sqlite3;

namespace Tavelin {

// The one statement run against Codex's tables, and how its rows become projects.
class CodexProjectQuery
{
public:
    // Runs the statement on an open connection, as it stands, against whatever tables the
    // names resolve to there. Fails as unsupported when it cannot be prepared and as busy when
    // stepping stops early.
    static CodexDatabase::Result run(sqlite3 *connection);
};

} // namespace Tavelin
