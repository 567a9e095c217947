#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace Tavelin::Testing {

// Writes a real SQLite file shaped like the Codex app's database: the tables and columns
// the reader queries, filled row by row. Text is taken as raw bytes so that tests can
// store ill-formed UTF-8 the way a foreign writer could.
class CodexFixture
{
public:
    // Existing opens a database made earlier, to change it as Codex would while it runs.
    enum class Schema { Complete, WithoutThreads, WithoutAgentPath, Existing };

    // One row of the threads table, built fluently: Thread("t1").project("p").updated(20).
    struct Thread
    {
        explicit Thread(const QByteArray &threadID = {})
            : id(threadID)
        {
        }
        Thread &project(const QByteArray &value) { projectID = value; return *this; }
        Thread &folder(const QByteArray &value) { cwd = value; return *this; }
        Thread &archive() { archived = 1; return *this; }
        Thread &agent(const QByteArray &value) { agentPath = value; return *this; }
        Thread &updated(qint64 value) { updatedAt = value; return *this; }
        Thread &named(const QByteArray &value) { name = value; return *this; }
        Thread &titled(const QByteArray &value) { title = value; return *this; }

        QByteArray id;
        std::optional<QByteArray> projectID;
        std::optional<QByteArray> cwd;
        int archived = 0;
        std::optional<QByteArray> agentPath;
        qint64 updatedAt = 0;
        std::optional<QByteArray> name;
        std::optional<QByteArray> title;
    };

    explicit CodexFixture(const QString &path, Schema schema = Schema::Complete);
    ~CodexFixture();
    CodexFixture(const CodexFixture &) = delete;
    CodexFixture &operator=(const CodexFixture &) = delete;

    void addProject(const std::optional<QByteArray> &id, const std::optional<QByteArray> &name, int position);
    void addRoot(const QByteArray &projectID, const QByteArray &path, int position);
    void addThread(const Thread &thread);

    // Runs statements without results (transactions, indexes, pragmas); aborts on error.
    void execute(const char *sql);
    void close();

private:
    sqlite3_stmt *prepare(const char *sql);
    void run(sqlite3_stmt *statement);

    sqlite3 *m_connection = nullptr;
    sqlite3_stmt *m_insertProject = nullptr;
    sqlite3_stmt *m_insertRoot = nullptr;
    sqlite3_stmt *m_insertThread = nullptr;
};

} // namespace Tavelin::Testing

Q_DECLARE_METATYPE(Tavelin::Testing::CodexFixture::Thread)
