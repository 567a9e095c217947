#include "Barriers.h"
#include "CodexFixture.h"
#include "CodexProjectPrinting.h"
#include "FakePlatform.h"
#include "TestMain.h"
#include "codex/CodexProjects.h"
#include "platform/Preferences.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace Tavelin;
using Tavelin::Testing::CodexFixture;
using Tavelin::Testing::FakePlatform;
using Thread = CodexFixture::Thread;

namespace {

// Expected messages are compared literally with CodexProjects::error(), so each must match
// character for character, including the typographic apostrophe.
const QString CannotOpenDatabase = QStringLiteral("Codex\u2019s local project database could not be opened.");
const QString NoChat = QStringLiteral("This project has no active local chat yet. Open a chat in Codex first.");
const QString CannotOpenCodex = QStringLiteral("Could not open Codex. Check that the desktop app is installed.");

// Tests pass this where only the id matters, as for toggle or when open is expected to find the
// project itself.
CodexProject withId(const char *id)
{
    CodexProject project;
    project.id = QString::fromUtf8(id);
    return project;
}


// Asks for a refresh and waits until its result is published.
bool refreshNow(CodexProjects &codex)
{
    // The spy exists before refresh() is called, so a quick result is not missed; wait() gives up
    // after QSignalSpy's default timeout and then returns false.
    QSignalSpy refreshed(&codex, &CodexProjects::refreshed);
    codex.refresh();
    return refreshed.wait();
}

// Opens in the background and waits for the answer.
std::optional<bool> openLater(CodexProjects &codex, const CodexProject &project)
{
    // Stays empty until the callback runs, so a timeout (nullopt) can be told apart from a failed
    // open (false).
    std::optional<bool> answer;
    // The callback is tied to this object, which must outlive the wait: openLaterAnswersNobodyGone
    // shows a callback whose context is gone is never called.
    QObject context;
    codex.openLater(project, &context, [&answer](bool opened) { answer = opened; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
        return std::nullopt;
    return answer;
}

} // namespace

// Qt Test runs each private slot in turn, with init before and cleanup after each one, so every
// test starts with an empty fake directory and no database.
class TestCodexProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refreshKeepsTheLastGoodList();
    void refreshesAskedDuringAReadRunOnceAfterIt();
    void openOutranksAnEarlierRead();
    void destroyingDuringAReadIsSafe();
    void pinsKeepTheirOrderAcrossRestarts();
    void vanishedPinStaysPinned();
    void pinsFollowAnotherProgram();
    void openUsesTheRefreshedThread();
    void openSendsHostileIdsAsOneSegment();
    void openFailures_data();
    void openFailures();
    void openLaterKeepsTheEventLoopTurning();
    void openLaterAnswersNobodyGone();
    void previewReplacesTheDatabase();

private:
    // The file lives in the fake platform directory, which init made CODEX_HOME, so CodexProjects
    // finds it there.
    QString databasePath() const { return m_platform->directory.filePath(QStringLiteral("state_5.sqlite")); }
    // Projects "alpha" (position 0, chat "a1") and "beta" (position 1, no chat).
    void writeDatabase();

    // Recreated in init and dropped in cleanup, so files and preferences never carry over between
    // tests.
    std::unique_ptr<FakePlatform> m_platform;
    // CODEX_HOME as it was before the test, put back by cleanup.
    QByteArray m_codexHome;
};

void TestCodexProjects::init()
{
    m_platform = std::make_unique<FakePlatform>();
    // Saved before it is overridden on the next line.
    m_codexHome = qgetenv("CODEX_HOME");
    qputenv("CODEX_HOME", QFile::encodeName(m_platform->directory.path()));
}

void TestCodexProjects::cleanup()
{
    qputenv("CODEX_HOME", m_codexHome);
    m_platform.reset();
}

void TestCodexProjects::writeDatabase()
{
    // Without Schema::Existing the fixture starts the database afresh; later additions in the
    // tests pass Schema::Existing to add to it.
    CodexFixture codex(databasePath());
    codex.addProject("alpha", "Alpha", 0);
    codex.addRoot("alpha", "/work/alpha", 0);
    // Alpha's only chat, updated at 10; tests that add "a2" at 20 rely on the newer chat being the
    // one chosen.
    codex.addThread(Thread("a1").project("alpha").updated(10).named("First chat"));
    codex.addProject("beta", "Beta", 1);
}

void TestCodexProjects::refreshKeepsTheLastGoodList()
{
    CodexProjects codex(m_platform->context());
    QSignalSpy projectsChanged(&codex, &CodexProjects::projectsChanged);
    QSignalSpy errorChanged(&codex, &CodexProjects::errorChanged);
    QSignalSpy refreshed(&codex, &CodexProjects::refreshed);

    codex.refresh();
    QVERIFY(codex.refreshing());
    // refreshing() turns true at once, but the error changes only when the background read
    // reports.
    QCOMPARE(codex.error(), std::nullopt); // the read has not come back yet
    QVERIFY(refreshed.wait());
    QVERIFY(!codex.refreshing());
    QCOMPARE(codex.error(), CannotOpenDatabase);
    QVERIFY(codex.projects().isEmpty());
    // A failed read must not create the database file as a side effect.
    QVERIFY(!QFile::exists(databasePath()));

    writeDatabase();
    QVERIFY(refreshNow(codex));
    QCOMPARE(codex.error(), std::nullopt);
    const QList<CodexProject> expected = {
        {QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("/work/alpha"), QStringLiteral("a1"),
         QStringLiteral("First chat")},
        {QStringLiteral("beta"), QStringLiteral("Beta"), QString(), std::nullopt, std::nullopt},
    };
    QCOMPARE(codex.projects(), expected);
    // The first failed read left the list empty, so only the successful read changed it.
    QCOMPARE(projectsChanged.size(), 1);
    // Once when the first failure set the message, once when the successful read cleared it.
    QCOMPARE(errorChanged.size(), 2);

    QVERIFY(QFile::remove(databasePath()));
    QFile text(databasePath());
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    text.close();
    QVERIFY(refreshNow(codex));
    // A file that is no database cannot be opened; the list read before stays.
    QCOMPARE(codex.error(), CodexError::cannotOpen().message);
    QCOMPARE(codex.projects(), expected);
}

// Requests made while a read runs are merged: two more refresh() calls give just one follow-up
// read, and that read starts after gamma was written.
void TestCodexProjects::refreshesAskedDuringAReadRunOnceAfterIt()
{
    writeDatabase();
    CodexProjects codex(m_platform->context());
    QSignalSpy refreshed(&codex, &CodexProjects::refreshed);
    QSignalSpy refreshingChanged(&codex, &CodexProjects::refreshingChanged);

    codex.refresh();
    // The temporary fixture adds gamma to the existing schema and is gone at the end of the
    // statement.
    CodexFixture(databasePath(), CodexFixture::Schema::Existing).addProject("gamma", "Gamma", 2);
    codex.refresh();
    codex.refresh();

    QTRY_VERIFY(!codex.refreshing());
    QCOMPARE(refreshed.size(), 2); // the read under way, then one more for both requests
    QCOMPARE(refreshingChanged.size(), 2); // on once, off once
    QCOMPARE(idsOf(codex.projects()),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

// open reads the database itself and at once; a background read started earlier must not overwrite
// its result.
void TestCodexProjects::openOutranksAnEarlierRead()
{
    CodexProjects codex(m_platform->context());
    QVERIFY(refreshNow(codex));
    QCOMPARE(codex.error(), CannotOpenDatabase);
    QSignalSpy errorChanged(&codex, &CodexProjects::errorChanged);
    QSignalSpy refreshed(&codex, &CodexProjects::refreshed);

    // This read may start before writeDatabase and fail; that failure must not reach error().
    codex.refresh(); // likely still finds no database
    writeDatabase();
    QVERIFY(codex.open(withId("alpha")));
    // The first refresh left CannotOpenDatabase; open's successful read clears it.
    QCOMPARE(codex.error(), std::nullopt);
    QCOMPARE(m_platform->urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("codex://threads/a1"))});
    // open leaves refreshing false even though the earlier read is still outstanding.
    QVERIFY(!codex.refreshing());

    // A later refresh queues behind the earlier read, so waiting for it waits that one out.
    codex.refresh();
    QTRY_VERIFY(!codex.refreshing());
    QCOMPARE(refreshed.size(), 2); // open's read and the last one: the earlier one was dropped
    QCOMPARE(errorChanged.size(), 1);
    QCOMPARE(codex.error(), std::nullopt);
    QCOMPARE(idsOf(codex.projects()), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
}

// The object is destroyed while its read is pending; the test passes if delivering the queued
// result does not crash.
void TestCodexProjects::destroyingDuringAReadIsSafe()
{
    writeDatabase();
    auto codex = std::make_unique<CodexProjects>(m_platform->context());
    codex->refresh();
    codex.reset();
    QCoreApplication::processEvents(); // a result posted before the end finds nobody
}

// Pins keep the order they were toggled in (beta, then alpha), not the database order, and they
// survive a new CodexProjects built on reloaded preferences.
void TestCodexProjects::pinsKeepTheirOrderAcrossRestarts()
{
    writeDatabase();
    {
        CodexProjects codex(m_platform->context());
        QVERIFY(codex.pinned().isEmpty());
        QVERIFY2(!QFile::exists(m_platform->preferencesPath()), "construction must not write the preference");

        QVERIFY(refreshNow(codex));
        codex.toggle(withId("beta"));
        codex.toggle(withId("alpha"));
        QCOMPARE(codex.pinned(), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));
        QCOMPARE(idsOf(codex.favorites()), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));
    }

    // Makes the fake platform read the preferences file again, so the pins below come from disk
    // and not from memory.
    m_platform->reloadPreferences();
    QCOMPARE(m_platform->preferences->stringList(QStringLiteral("pinnedCodexProjects")),
             (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));
    CodexProjects restarted(m_platform->context());
    QCOMPARE(restarted.pinned(), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));
    // favorites are drawn from the read list, so they stay empty until a refresh even though the
    // pins are known.
    QVERIFY(restarted.favorites().isEmpty()); // nothing read yet
    QVERIFY(refreshNow(restarted));
    QCOMPARE(idsOf(restarted.favorites()), (QStringList{QStringLiteral("beta"), QStringLiteral("alpha")}));

    restarted.toggle(withId("beta"));
    QCOMPARE(restarted.pinned(), QStringList{QStringLiteral("alpha")});
    QCOMPARE(m_platform->preferences->stringList(QStringLiteral("pinnedCodexProjects")),
             QStringList{QStringLiteral("alpha")});
}

// A pinned id missing from the database drops out of favorites but stays in pinned until it is
// toggled off.
void TestCodexProjects::vanishedPinStaysPinned()
{
    writeDatabase();
    CodexProjects codex(m_platform->context());
    codex.setPinned({QStringLiteral("gone"), QStringLiteral("alpha")});
    QVERIFY(refreshNow(codex));

    QCOMPARE(idsOf(codex.favorites()), QStringList{QStringLiteral("alpha")});
    QCOMPARE(codex.pinned(), (QStringList{QStringLiteral("gone"), QStringLiteral("alpha")}));

    codex.toggle(withId("gone"));
    QCOMPARE(codex.pinned(), QStringList{QStringLiteral("alpha")});
}

// A second Preferences object on the same file plays the other program.
void TestCodexProjects::pinsFollowAnotherProgram()
{
    writeDatabase();
    CodexProjects codex(m_platform->context());
    QSignalSpy changed(&codex, &CodexProjects::pinnedChanged);
    Preferences elsewhere(m_platform->preferencesPath());

    // Pins stored by another program show once the file is read again (the watcher does it).
    elsewhere.setStringList(QStringLiteral("pinnedCodexProjects"), {QStringLiteral("alpha")});
    // Reloading the platform's preferences stands for the file watcher firing; CodexProjects must
    // pick up the new pins and emit pinnedChanged once.
    m_platform->preferences->reload();
    QCOMPARE(codex.pinned(), QStringList{QStringLiteral("alpha")});
    QCOMPARE(changed.count(), 1);

    // Pinning here before the watcher has seen the next change adds to it, never replaces it.
    elsewhere.setStringList(QStringLiteral("pinnedCodexProjects"), {QStringLiteral("alpha"), QStringLiteral("gamma")});
    QVERIFY(refreshNow(codex));
    // Our preferences were not reloaded after "gamma" was stored, yet toggling keeps it, so
    // toggling must start from the stored list rather than the in-memory one.
    codex.toggle(withId("beta"));
    const QStringList expected{QStringLiteral("alpha"), QStringLiteral("gamma"), QStringLiteral("beta")};
    QCOMPARE(codex.pinned(), expected);
    elsewhere.reload();
    QCOMPARE(elsewhere.stringList(QStringLiteral("pinnedCodexProjects")), expected);
}

// open re-reads the database and takes the project's newest chat, ignoring the thread id on the
// project it is given, and the re-read also updates the published list.
void TestCodexProjects::openUsesTheRefreshedThread()
{
    writeDatabase();
    CodexProjects codex(m_platform->context());
    QVERIFY(refreshNow(codex));
    const CodexProject shown = codex.projects().first();
    QCOMPARE(shown.threadID, QStringLiteral("a1"));

    CodexFixture(databasePath(), CodexFixture::Schema::Existing)
        .addThread(Thread("a2").project("alpha").updated(20).named("Newer chat"));

    QVERIFY(codex.open(shown));
    QCOMPARE(m_platform->urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("codex://threads/a2"))});
    QCOMPARE(codex.error(), std::nullopt);
    QCOMPARE(codex.projects().first().threadTitle, QStringLiteral("Newer chat"));
}

// The thread id holds "/", "?", "#" and a space; each must be percent-encoded so the whole id
// stays one path segment of the link.
void TestCodexProjects::openSendsHostileIdsAsOneSegment()
{
    {
        CodexFixture codex(databasePath());
        codex.addProject("p", "P", 0);
        codex.addThread(Thread("x/../../settings?reset=1#now 1").project("p").updated(1));
    }
    // No refresh comes first: open does its own read.
    CodexProjects codex(m_platform->context());

    QVERIFY(codex.open(withId("p")));
    QCOMPARE(m_platform->urlOpener.opened.size(), 1);
    const QUrl opened = m_platform->urlOpener.opened.first();
    QCOMPARE(opened.toString(QUrl::FullyEncoded),
             QStringLiteral("codex://threads/x%2F..%2F..%2Fsettings%3Freset=1%23now%201"));
}

// Four situations, each run both through open and through openLater, for eight rows; linksOpened
// is 1 only when the link was handed to an opener that refused it.
void TestCodexProjects::openFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("linksOpened");
    QTest::addColumn<bool>("background");

    for (const bool background : {false, true}) {
        const QByteArray way = background ? "in the background" : "at once";
        QTest::addRow("database missing, %s", way.constData())
            << QStringLiteral("no database") << QStringLiteral("alpha") << CannotOpenDatabase << 0 << background;
        QTest::addRow("project without a chat, %s", way.constData())
            << QString() << QStringLiteral("beta") << NoChat << 0 << background;
        // An id that is not in the database gets the same message as a project without a chat.
        QTest::addRow("project no longer listed, %s", way.constData())
            << QString() << QStringLiteral("gone") << NoChat << 0 << background;
        QTest::addRow("no handler for codex links, %s", way.constData())
            << QStringLiteral("refused") << QStringLiteral("alpha") << CannotOpenCodex << 1 << background;
    }
}

void TestCodexProjects::openFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, project);
    QFETCH(QString, message);
    QFETCH(int, linksOpened);
    QFETCH(bool, background);

    // Every situation except "no database" has alpha (chat a1) and beta (no chat) to open.
    if (situation != QLatin1String("no database"))
        writeDatabase();
    m_platform->urlOpener.accepts = situation != QLatin1String("refused");
    CodexProjects codex(m_platform->context());

    const CodexProject target = withId(project.toUtf8().constData());
    // The synchronous result is wrapped in an optional so both ways compare against false; a
    // timed-out openLater gives nullopt and fails the comparison.
    QCOMPARE(background ? openLater(codex, target) : std::optional<bool>(codex.open(target)), false);
    QCOMPARE(codex.error(), message);
    QCOMPARE(m_platform->urlOpener.opened.size(), linksOpened);

    // The message stays until a refresh succeeds.
    QVERIFY(refreshNow(codex));
    // A refresh only clears the message if its own read succeeds; with no database it fails again
    // with the same text.
    if (situation == QLatin1String("no database"))
        QCOMPARE(codex.error(), message);
    else
        QCOMPARE(codex.error(), std::nullopt);
}

// Codex holds its database locked for a while; opening meanwhile leaves the event loop to
// turn, and once the lock is gone the newest chat is opened.
void TestCodexProjects::openLaterKeepsTheEventLoopTurning()
{
    // CodexProjects is built before the lock is taken.
    writeDatabase();
    CodexProjects codex(m_platform->context());
    auto lock = std::make_unique<CodexFixture>(databasePath(), CodexFixture::Schema::Existing);
    // The exclusive transaction keeps other connections from reading until the COMMIT below, about
    // 300 ms later.
    lock->execute("BEGIN EXCLUSIVE");
    lock->addThread(Thread("a2").project("alpha").updated(20).named("Written while locked"));

    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();
    QTimer::singleShot(300, this, [&lock] {
        lock->execute("COMMIT");
        lock.reset();
    });

    std::optional<bool> answer;
    QObject context;
    codex.openLater(withId("alpha"), &context, [&answer, &ticks](bool opened) {
        answer = opened;
        // 20 ticks at 5 ms need at least 100 ms of a turning event loop, well inside the 300 ms
        // lock, so this fails if openLater blocked the loop.
        QVERIFY(ticks >= 20); // the timer kept firing while the read waited out the lock
    });
    QVERIFY(codex.refreshing());
    QVERIFY(!answer);
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(answer, true);
    QVERIFY(!codex.refreshing());
    // a2 was written inside the locked transaction, so opening it proves the read waited for the
    // commit instead of failing.
    QCOMPARE(m_platform->urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("codex://threads/a2"))});
}

// A page that went away while its open read ran is not called back; the chat still opens.
void TestCodexProjects::openLaterAnswersNobodyGone()
{
    writeDatabase();
    CodexProjects codex(m_platform->context());
    QSignalSpy refreshed(&codex, &CodexProjects::refreshed);
    bool called = false;
    {
        QObject context;
        // The context is destroyed at the end of this block, before the read finishes.
        codex.openLater(withId("alpha"), &context, [&called](bool) { called = true; });
    }
    QVERIFY(refreshed.wait());
    QVERIFY(!called);
    // The callback was dropped, but the link was still opened.
    QCOMPARE(m_platform->urlOpener.opened.size(), 1);
}

// preview installs a fixed list and message; after it, no read publishes anything, and openLater
// works from the previewed list, since "demo" is not in the database.
void TestCodexProjects::previewReplacesTheDatabase()
{
    writeDatabase();
    CodexProjects codex(m_platform->context());
    QSignalSpy refreshed(&codex, &CodexProjects::refreshed);
    codex.refresh(); // under way when the preview comes
    const QList<CodexProject> shown = {{QStringLiteral("demo"), QStringLiteral("Demo"), QStringLiteral("/work/demo"),
                                        QStringLiteral("d1"), QStringLiteral("Sketch the page")}};
    codex.preview(shown, QStringLiteral("Codex is busy. Please refresh."));
    // The preview ends the refreshing state even though a read is under way.
    QVERIFY(!codex.refreshing());
    codex.refresh();
    // The earlier read comes back: it must change nothing.
    QVERIFY(Testing::finishBackgroundWork());
    // Neither the read started before the preview nor the one asked for after it emitted
    // refreshed.
    QCOMPARE(refreshed.size(), 0);
    QCOMPARE(codex.projects(), shown);
    QCOMPARE(codex.error(), QStringLiteral("Codex is busy. Please refresh."));

    // Clearing the message leaves the previewed list in place.
    codex.preview(shown, std::nullopt);
    QCOMPARE(openLater(codex, shown.first()), true);
    QCOMPARE(m_platform->urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("codex://threads/d1"))});
}

TAVELIN_TEST_GUILESS_MAIN(TestCodexProjects)
#include "tst_codexprojects.moc"
