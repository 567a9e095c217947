/*
 * Runs the tavelinctl binary as a child process, with CODEX_HOME and XDG_CONFIG_HOME pointing into
 * a temporary folder, and checks its exit code, standard output and standard error. Before every
 * test, init() writes a database with two projects and one thread, and a preferences file that
 * pins one existing project and one unknown id. run() starts the binary under TAVELIN_BUILD_DIR
 * with that environment and collects what it printed. One test checks the JSON project list; the
 * other runs a table of failing commands and checks how each one begins its error text.
 */
#include "CodexFixture.h"
#include "TestMain.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Tavelin::Preferences;
using Tavelin::Testing::CodexFixture;
using Thread = CodexFixture::Thread;

namespace {

// What run() collects from one child process; the defaults, an exit code of -1 and no output, are
// what a process that did not finish in time yields.
struct Outcome
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

} // namespace

// tavelinctl codex, run as a child process against a real database and preferences file.
class TestCodexCtl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void listsProjectsWithPinsAsJson();
    void failuresPrintTheMessage_data();
    void failuresPrintTheMessage();

private:
    Outcome run(const QStringList &arguments, const QString &codexHome);

    // A fresh temporary folder for each test, serving both as CODEX_HOME, holding state_5.sqlite,
    // and, through its config folder, as XDG_CONFIG_HOME; replacing it in init() deletes the
    // previous one.
    std::unique_ptr<QTemporaryDir> m_directory;
};

void TestCodexCtl::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    // The fixture goes out of scope at the end of init(), before any test starts the child
    // process.
    CodexFixture codex(m_directory->filePath(QStringLiteral("state_5.sqlite")));
    codex.addProject("a", "Alpha", 0);
    codex.addRoot("a", "/work/alpha", 0);
    // An empty name beside a title: the expected JSON has threadTitle "Chat one", so the title
    // stands in for the empty name.
    codex.addThread(Thread("t1").project("a").updated(5).named("").titled("Chat one"));
    // No name is stored for "b"; the expected JSON lists it as "Project".
    codex.addProject("b", std::nullopt, 1);

    Preferences preferences(m_directory->filePath(QStringLiteral("config/tavelin/preferences.json")));
    // "b" is pinned, while "gone" names no project in the database; the expected output still
    // holds only a and b, so the unknown pin adds no entry.
    QVERIFY(preferences.setStringList(QStringLiteral("pinnedCodexProjects"), {QStringLiteral("b"), QStringLiteral("gone")}));
}

Outcome TestCodexCtl::run(const QStringList &arguments, const QString &codexHome)
{
    // The child inherits the test's own environment, with only the two folders it reads
    // overridden.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CODEX_HOME"), codexHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_directory->filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelinctl"), arguments);
    // Ten seconds at most; a child that hangs yields the default Outcome, whose exit code of -1
    // fails the comparisons that follow.
    if (!process.waitForFinished(10000))
        return {};
    // Standard output stays as bytes for the JSON parser; standard error is decoded for the
    // message comparison.
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

void TestCodexCtl::listsProjectsWithPinsAsJson()
{
    // codexHome is the temporary folder itself, where init() wrote state_5.sqlite.
    const Outcome outcome = run({QStringLiteral("codex"), QStringLiteral("--json")}, m_directory->path());
    QCOMPARE(outcome.exitCode, 0);

    // a comes before b although only b is pinned. Project b has no root, so its path is an empty
    // string, while its thread fields are JSON null.
    const QJsonArray expected{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("a")},
                    {QStringLiteral("name"), QStringLiteral("Alpha")},
                    {QStringLiteral("path"), QStringLiteral("/work/alpha")},
                    {QStringLiteral("threadID"), QStringLiteral("t1")},
                    {QStringLiteral("threadTitle"), QStringLiteral("Chat one")},
                    {QStringLiteral("pinned"), false}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("b")},
                    {QStringLiteral("name"), QStringLiteral("Project")},
                    {QStringLiteral("path"), QString()},
                    {QStringLiteral("threadID"), QJsonValue::Null},
                    {QStringLiteral("threadTitle"), QJsonValue::Null},
                    {QStringLiteral("pinned"), true}},
    };
    // Output that is empty or not a JSON array parses to an empty array, which fails this
    // comparison.
    QCOMPARE(QJsonDocument::fromJson(outcome.out).array(), expected);
}

void TestCodexCtl::failuresPrintTheMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("databasePresent");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // The database is absent here, so the home points at a folder that does not exist.
    QTest::newRow("list without a database")
        << QStringList{QStringLiteral("codex"), QStringLiteral("--json")} << false << 1
        << QStringLiteral("Codex\u2019s local project database could not be opened.");
    // "b" has no thread in init()'s database, so opening it fails with exit code 1.
    QTest::newRow("open a project without a chat")
        << QStringList{QStringLiteral("codex"), QStringLiteral("open"), QStringLiteral("b")} << true << 1
        << QStringLiteral("This project has no active local chat yet. Open a chat in Codex first.");
    // A missing argument gives exit code 2 and a usage line, apart from the code 1 of failures
    // while running.
    QTest::newRow("open without a project") << QStringList{QStringLiteral("codex"), QStringLiteral("open")} << true
                                            << 2 << QStringLiteral("usage: tavelinctl codex");
}

void TestCodexCtl::failuresPrintTheMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, databasePresent);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // The "elsewhere" folder is never created, so that home holds no state_5.sqlite.
    const QString home = databasePresent ? m_directory->path() : m_directory->filePath(QStringLiteral("elsewhere"));
    const Outcome outcome = run(arguments, home);
    QCOMPARE(outcome.exitCode, exitCode);
    // Only the start of the message is compared, so text after it may differ; on failure the whole
    // of standard error is shown.
    QVERIFY2(outcome.err.startsWith(message), qPrintable(outcome.err));
    // A failing command prints nothing at all on standard output.
    QVERIFY(outcome.out.isEmpty());
}

TAVELIN_TEST_GUILESS_MAIN(TestCodexCtl)
#include "tst_codexctl.moc"
