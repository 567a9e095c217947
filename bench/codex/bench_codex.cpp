// Times CodexProjects::refresh(), which reads Codex's database on the main thread, on
// generated databases of 100 projects / 20,000 threads and 1,000 projects / 200,000
// threads, with no index, with an index on threads(project_id), and with indexes on both
// threads(project_id) and threads(cwd). One refresh should fit in one 60 Hz frame.
//
// Each configuration runs in a child process so that one that takes minutes can be
// stopped and reported as such instead of holding the whole run.

#include "CodexFixture.h"
#include "codex/CodexProjects.h"
#include "platform/PlatformContext.h"
#include "platform/Preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <random>

using namespace Tavelin;
using Tavelin::Testing::CodexFixture;

namespace {

constexpr double FrameBudgetMilliseconds = 16.0;
constexpr int GenerationTimeoutMilliseconds = 180'000;
constexpr int RefreshTimeoutMilliseconds = 60'000;
// A refresh slower than this is reported from a single run rather than a median.
constexpr double SingleRunThresholdMilliseconds = 1000.0;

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
    double wall;
    double cpu;
};

Sample timedRefresh(CodexProjects &projects)
{
    QElapsedTimer timer;
    const std::clock_t cpuStart = std::clock();
    timer.start();
    projects.refresh();
    return {timer.nsecsElapsed() / 1e6, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC};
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
    CodexProjects projects(platform);

    const Sample first = timedRefresh(projects);
    QList<Sample> samples{first};
    if (first.wall < SingleRunThresholdMilliseconds) {
        samples.clear(); // the first read warmed the page cache, as after the first expansion
        const int runs = configuration.projects <= 100 ? 21 : 7;
        for (int run = 0; run < runs; ++run)
            samples.append(timedRefresh(projects));
    }
    if (projects.error() || projects.projects().size() != configuration.projects) {
        out << "refresh failed: " << projects.error().value_or(QStringLiteral("wrong project count")) << '\n';
        return 1;
    }
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.wall < b.wall; });
    const Sample median = samples.at(samples.size() / 2);
    out << "median " << QString::number(median.wall, 'f', 1) << " ms (cpu " << QString::number(median.cpu, 'f', 1)
        << " ms) over " << samples.size() << (samples.size() == 1 ? " run" : " runs") << ", "
        << (median.wall <= FrameBudgetMilliseconds ? "within" : "over") << " one frame (" << FrameBudgetMilliseconds
        << " ms)\n";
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
    if (!child.waitForFinished(RefreshTimeoutMilliseconds)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("one refresh took over %1 s; stopped").arg(RefreshTimeoutMilliseconds / 1000);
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
