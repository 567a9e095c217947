#include "codex/CodexDatabase.h"

#include "codex/CodexMemoryCopy.h"
#include "codex/CodexProjectQuery.h"
#include "codex/SqliteHandles.h"
#include "platform/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tavelin {

namespace {

constexpr int BusyTimeoutMilliseconds = 1000;
// How many virtual machine steps pass between looks at the stop flag: often enough to stop
// within a millisecond or so, rarely enough to cost nothing measurable.
constexpr int StopCheckInterval = 1000;

// A non-zero answer interrupts the running statement.
int stopRequested(void *stop)
{
    return static_cast<const std::atomic<bool> *>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// A read-only connection that waits out Codex's locks for a while; null when the file cannot
// be opened. Nothing is created where there is no database.
SqliteConnection openReadOnly(const QString &path, const std::atomic<bool> *stop)
{
    sqlite3 *rawConnection = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &rawConnection,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteConnection connection(rawConnection);
    if (opened != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(connection.get(), BusyTimeoutMilliseconds);
    if (stop)
        sqlite3_progress_handler(connection.get(), StopCheckInterval, stopRequested, const_cast<std::atomic<bool> *>(stop));
    return connection;
}

} // namespace

CodexError CodexDatabase::errorFor(int result, Stage stage)
{
    const int primary = result & 0xff;
    // A lock held by Codex makes preparing fail as well as stepping: that passes. So does a
    // stop request.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_INTERRUPT)
        return CodexError::busy();
    // Only a plain error while the statement is compiled means a table or column is missing.
    if (stage == Stage::Prepare && primary == SQLITE_ERROR)
        return CodexError::unsupported();
    // Not a database, corrupted pages, a hot journal or a WAL index that cannot be set up
    // read-only, an I/O error: refreshing will not help until the file itself changes.
    return CodexError::cannotOpen();
}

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
    // SQLite would open a FIFO in the database's place and wait for a writer for ever.
    if (path.isEmpty() || !BoundedFile::isRegularFile(path))
        return CodexError::cannotOpen();

    SqliteConnection connection = openReadOnly(path, stop);
    if (!connection)
        return CodexError::cannotOpen();
    switch (CodexMemoryCopy::make(connection.get())) {
    case CodexMemoryCopy::Outcome::Copied: {
        Result result = CodexProjectQuery::run(connection.get());
        if (std::holds_alternative<QList<CodexProject>>(result) || stopped(stop))
            return result;
        break; // the copy could not answer (out of memory while sorting): read the file itself
    }
    case CodexMemoryCopy::Outcome::Busy:
        return CodexError::busy();
    case CodexMemoryCopy::Outcome::Failed:
        break;
    }

    // The statement straight against Codex's tables, on a connection without a partial copy.
    connection = openReadOnly(path, stop);
    if (!connection)
        return CodexError::cannotOpen();
    return CodexProjectQuery::run(connection.get());
}

} // namespace Tavelin
