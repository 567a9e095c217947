// Times CodexProjects::refresh() on generated databases of 100 projects / 20,000 threads
// and 1,000 projects / 200,000 threads, with no index, with an index on
// threads(project_id), and with indexes on both threads(project_id) and threads(cwd). The
// refresh runs the statement on an indexed in-memory copy of the tables; beside it, the same
// statement straight on the file, as a plain read would, which takes tens of seconds where
// Codex has no index on threads(cwd). Then opening a project (CodexProjects::openLater):
// the main thread must keep drawing frames while its read runs.
//
// The database is read on a worker thread, so two figures matter: how long a refresh takes
// until its result is published, and the longest time the main thread is kept from its
// event loop meanwhile, which must fit in one 60 Hz frame. A 1 ms timer ticks on the main
// thread; between two ticks the bench notes the wall time and the main thread's own CPU
// time. The CPU time is what our code kept the thread busy; the wall time also holds any
// time the scheduler gave other processes, which on a loaded machine can be far more.
// Also timed: destroying the list while a read is under way, as on quitting the app.
//
// Each configuration runs in a child process so that one that takes minutes can be
// stopped and reported as such instead of holding the whole run.

#include "CodexFixture.h"
#include "codex/CodexProjectQuery.h"
#include "codex/CodexProjects.h"
#include "codex/SqliteHandles.h"
#include "platform/PlatformContext.h"
#include "platform/Preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <time.h>
#include <memory>
#include <optional>
#include <random>

using namespace Tavelin;
using Tavelin::Testing::CodexFixture;

namespace {

constexpr double FrameBudgetMilliseconds = 16.0;
// How long a refresh may take, by size.
constexpr double SmallReadGoalMilliseconds = 100.0; // 100 projects / 20,000 threads
constexpr double LargeReadGoalMilliseconds = 1500.0; // 1,000 projects / 200,000 threads
constexpr int GenerationTimeoutMilliseconds = 180'000;
// A refresh still running after this long is abandoned and reported as such.
constexpr qint64 RefreshLimitMilliseconds = 60'000;
// The child stops itself at the limit; this only catches one that hangs.
constexpr int ChildTimeoutMilliseconds = 2 * RefreshLimitMilliseconds + 60'000;
// A refresh slower than this is reported from a single run rather than a median.
constexpr double SingleRunThresholdMilliseconds = 1000.0;
// How long a read runs before the list is destroyed under it.
constexpr int ReadBeforeDestroyingMilliseconds = 20;

enum class Indexes { None, ProjectID, ProjectIDAndCwd };

struct Configuration
{
    int projects;
    int threads;
    Indexes indexes;
};

QString describe(Indexes indexes)
{
    switch (indexes) {
    case Indexes::None:
        return QStringLiteral("no index");
    case Indexes::ProjectID:
        return QStringLiteral("index on threads(project_id)");
    case Indexes::ProjectIDAndCwd:
        return QStringLiteral("indexes on threads(project_id) and threads(cwd)");
    }
    return {};
}

QByteArray rootOf(int project, int position)
{
    return "/home/user/src/project-" + QByteArray::number(project) + (position ? "/docs" : "");
}

// Most threads belong to their project by id; some only by working folder, some to no
// project at all; a few are archived and a fair share are sub-agent threads.
void generate(const QString &path, const Configuration &configuration)
{
    std::mt19937 random(20261213);
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    CodexFixture codex(path);
    codex.execute("BEGIN");
    for (int project = 0; project < configuration.projects; ++project) {
        const QByteArray id = "proj-" + QByteArray::number(project);
        codex.addProject(id, "Project " + QByteArray::number(project), project);
        codex.addRoot(id, rootOf(project, 0), 0);
        if (project % 3 == 0)
            codex.addRoot(id, rootOf(project, 1), 1);
    }
    for (int index = 0; index < configuration.threads; ++index) {
        const int project = int(random() % configuration.projects);
        CodexFixture::Thread thread(QByteArray::number(0x1000000 + index, 16) + "-thread");
        if (chance(80))
            thread.project("proj-" + QByteArray::number(project));
        thread.folder(chance(90) ? rootOf(project, 0) : QByteArray("/tmp/scratch"));
        if (chance(8))
            thread.archive();
        if (chance(25))
            thread.agent(chance(40) ? QByteArray("/root") : "/root/worker-" + QByteArray::number(index % 7));
        thread.updated(1700000000 + qint64(random() % 10000000));
        thread.named(chance(50) ? QByteArray() : "Fix the build on " + QByteArray::number(index));
        thread.titled("Conversation about module " + QByteArray::number(index % 997));
        codex.addThread(thread);
    }
    if (configuration.indexes != Indexes::None)
        codex.execute("CREATE INDEX threads_project_id ON threads(project_id)");
    if (configuration.indexes == Indexes::ProjectIDAndCwd)
        codex.execute("CREATE INDEX threads_cwd ON threads(cwd)");
    codex.execute("COMMIT");
}

struct Sample
{
    std::optional<double> total; // absent when the refresh was abandoned at the limit
    double busy; // most main-thread CPU time between two ticks
    double gap; // longest wall time between two ticks
    double cpu; // both threads
};

qint64 mainThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// Runs the event loop from `start` until it calls `done` and one more tick has passed, so that
// the time spent handing the result over counts towards the longest gap as well. `start` gets
// a context object for its connections.
Sample timedUntilDone(const std::function<void(QObject *context, std::function<void()> done)> &start)
{
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    qint64 lastTick = 0;
    qint64 lastTickCpu = 0;
    qint64 longestGap = 0;
    qint64 longestBusy = 0;
    std::optional<qint64> finished;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 nowCpu = mainThreadCpuNanoseconds();
        longestGap = std::max(longestGap, now - lastTick);
        longestBusy = std::max(longestBusy, nowCpu - lastTickCpu);
        lastTick = now;
        lastTickCpu = nowCpu;
        if (finished || now > RefreshLimitMilliseconds * 1'000'000)
            loop.quit();
    });

    const std::clock_t cpuStart = std::clock();
    lastTickCpu = mainThreadCpuNanoseconds();
    clock.start();
    ticker.start();
    start(&loop, [&] { finished = clock.nsecsElapsed(); });
    loop.exec();
    return {finished ? std::optional(milliseconds(*finished)) : std::nullopt, milliseconds(longestBusy),
            milliseconds(longestGap), double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC};
}

Sample timedRefresh(CodexProjects &projects)
{
    return timedUntilDone([&projects](QObject *context, std::function<void()> done) {
        QObject::connect(&projects, &CodexProjects::refreshed, context, done);
        projects.refresh();
    });
}

// Opens the first project in the background, as a row of the projects page does.
Sample timedOpen(CodexProjects &projects)
{
    return timedUntilDone([&projects](QObject *context, std::function<void()> done) {
        projects.openLater(projects.projects().first(), context, [done](bool) { done(); });
    });
}

// The statement straight on the file, without the copy, stopped at the limit.
std::optional<double> timedDirectRead(const QString &path)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const SqliteConnection connection(raw);
    QElapsedTimer timer;
    timer.start();
    sqlite3_progress_handler(
        connection.get(), 10000,
        [](void *clock) { return static_cast<QElapsedTimer *>(clock)->elapsed() > RefreshLimitMilliseconds ? 1 : 0; },
        &timer);
    const CodexDatabase::Result result = CodexProjectQuery::run(connection.get());
    if (!std::holds_alternative<QList<CodexProject>>(result))
        return std::nullopt;
    return milliseconds(timer.nsecsElapsed());
}

// Lets a read start, then times destroying the list, which stops the read and waits for it.
double timedDestruction(std::unique_ptr<CodexProjects> projects)
{
    projects->refresh();
    QEventLoop loop;
    QTimer::singleShot(ReadBeforeDestroyingMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QElapsedTimer timer;
    timer.start();
    projects.reset();
    return milliseconds(timer.nsecsElapsed());
}

QString shown(double milliseconds)
{
    return QString::number(milliseconds, 'f', 1) + QStringLiteral(" ms");
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The main thread's figures over the given runs.
QString mainThreadReport(const QList<Sample> &samples)
{
    QList<double> busy, gaps;
    for (const Sample &sample : samples) {
        busy.append(sample.busy);
        gaps.append(sample.gap);
    }
    const double worstBusy = *std::max_element(busy.cbegin(), busy.cend());
    const double worstGap = *std::max_element(gaps.cbegin(), gaps.cend());
    return QStringLiteral("main thread busy at most %1 (median %2), %3 one frame (%4 ms); longest wall gap %5 "
                          "(median %6)")
        .arg(shown(worstBusy), shown(medianOf(busy)),
             worstBusy <= FrameBudgetMilliseconds ? QStringLiteral("within") : QStringLiteral("over"))
        .arg(FrameBudgetMilliseconds)
        .arg(shown(worstGap), shown(medianOf(gaps)));
}

// Child: builds one database and prints "ready", then one result line.
int measure(const Configuration &configuration)
{
    QTextStream out(stdout);
    QTemporaryDir directory;
    if (!directory.isValid())
        return 1;
    qputenv("CODEX_HOME", QFile::encodeName(directory.path()));
    generate(directory.filePath(QStringLiteral("state_5.sqlite")), configuration);
    out << "ready\n" << Qt::flush;

    Preferences preferences(directory.filePath(QStringLiteral("preferences.json")));
    PlatformContext platform;
    platform.preferences = &preferences;
    auto projects = std::make_unique<CodexProjects>(platform);

    const Sample first = timedRefresh(*projects);
    if (!first.total) {
        const double destroyed = timedDestruction(std::move(projects));
        out << "refresh unfinished after " << RefreshLimitMilliseconds / 1000 << " s; meanwhile "
            << mainThreadReport({first}) << "; destroying the list stopped the read in " << shown(destroyed) << '\n';
        return 0;
    }
    QList<Sample> samples{first};
    if (*first.total < SingleRunThresholdMilliseconds) {
        samples.clear(); // the first read warmed the page cache, as after the first expansion
        const int runs = configuration.projects <= 100 ? 21 : 7;
        for (int run = 0; run < runs; ++run)
            samples.append(timedRefresh(*projects));
    }
    if (projects->error() || projects->projects().size() != configuration.projects) {
        out << "refresh failed: " << projects->error().value_or(QStringLiteral("wrong project count")) << '\n';
        return 1;
    }
    QList<double> totals, cpus;
    for (const Sample &sample : samples) {
        if (!sample.total) {
            out << "a later refresh did not finish\n";
            return 1;
        }
        totals.append(*sample.total);
        cpus.append(sample.cpu);
    }
    const double goal = configuration.projects <= 100 ? SmallReadGoalMilliseconds : LargeReadGoalMilliseconds;
    const double median = medianOf(totals);
    out << "refresh median " << shown(median) << " (goal at most " << shown(goal) << ", "
        << (median <= goal ? "met" : "missed") << "; cpu " << shown(medianOf(cpus)) << ") over " << samples.size()
        << (samples.size() == 1 ? " run" : " runs") << "; " << mainThreadReport(samples);
    if (median > 2 * ReadBeforeDestroyingMilliseconds)
        out << "; destroying the list mid-read took " << shown(timedDestruction(std::make_unique<CodexProjects>(platform)));

    const Sample opened = timedOpen(*projects);
    out << "\n    open: answered after " << (opened.total ? shown(*opened.total) : QStringLiteral("(no answer)")) << "; "
        << mainThreadReport({opened});

    const std::optional<double> direct = timedDirectRead(directory.filePath(QStringLiteral("state_5.sqlite")));
    out << "\n    the statement straight on the file: "
        << (direct ? shown(*direct) : QStringLiteral("unfinished after %1 s").arg(RefreshLimitMilliseconds / 1000))
        << '\n';
    return 0;
}

QString runChild(const Configuration &configuration)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), QString::number(configuration.projects),
                 QString::number(configuration.threads), QString::number(int(configuration.indexes))});
    if (!child.waitForReadyRead(GenerationTimeoutMilliseconds)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("could not generate the database");
    }
    child.readLine(); // "ready"
    if (!child.waitForFinished(ChildTimeoutMilliseconds)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("no answer after %1 s; stopped").arg(ChildTimeoutMilliseconds / 1000);
    }
    return QString::fromUtf8(child.readAll()).trimmed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--measure")) {
        return measure({arguments.at(2).toInt(), arguments.at(3).toInt(), Indexes(arguments.at(4).toInt())});
    }

    QTextStream out(stdout);
    for (const auto &[projects, threads] : {std::pair{100, 20000}, std::pair{1000, 200000}}) {
        for (const Indexes indexes : {Indexes::None, Indexes::ProjectID, Indexes::ProjectIDAndCwd}) {
            out << "refresh, " << projects << " projects / " << threads << " threads, " << describe(indexes) << ": "
                << Qt::flush;
            out << runChild({projects, threads, indexes}) << '\n' << Qt::flush;
        }
    }
    return 0;
}
