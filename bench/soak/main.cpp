// Soak: the real app for SOAK_MINUTES minutes (argument or environment, default 60) inside a
// private session (scripts/session.sh --wm), with
//  - a test player changing tracks every second (every fifth track with a large cover of its
//    own behind a file:// art URL, the others looked up online),
//  - artwork looked up against a loopback HTTPS catalog server with a test authority,
//  - the card opened by hovering and closed again every 10 s,
//  - the focus timer cycling (inside the app: see soak_app.cpp),
//  - a hostile neighbour for the first SOAK_NEIGHBOUR_MINUTES minutes (second argument or
//    environment, default 10; 0 for none): bursts of Toggle calls on the app's control
//    interface every 10 s and a rewrite of the preferences file every 0.1 s.
// Six times a minute, with the card closed, it samples the app's resident memory, open file
// descriptors, threads, child processes and zombies; at the end it prints each figure's slope
// after the first 5 minutes beside its goal, and whether the app (under AddressSanitizer)
// reported a leak on exit.

#include "DesktopDriver.h"
#include "HostileNeighbour.h"
#include "HttpsTestServer.h"
#include "TestMprisPlayerProcess.h"
#include "support/ProcessStats.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

constexpr int WarmUpMinutes = 5;
constexpr double RssGoalMbPerHour = 1.0;
// Every sample finds the app in the same state, so that only growth changes the figure: the
// card closed (the pointer left it 3.9 s before; a sample as it closes would count its layers
// one time and not the next) and 0.9 s into a track with a cover of its own (whether a cover
// looked up online has come by then depends on which cache held it, 1.4 MB either way).
// Track n starts at n seconds and every fifth has its own cover; the pointer leaves the card
// 2 s after each tenth second.
constexpr int LeaveOffsetMs = 2000;
constexpr int SampleOffsetMs = 5900;
constexpr int SamplesPerMinute = 6;
// The neighbour's bursts come 1 s after the card has closed and are over well before the
// sample at 5.9 s: an even number of Toggle calls leaves the card closed.
constexpr int BurstOffsetMs = 3000;
constexpr int BurstPeriodMs = 10000;
const QString ReleaseId = QStringLiteral("5a0a5eb4-7f6d-4c35-9a36-2f1f2b8c0de1");

struct Sample
{
    double minute = 0;
    double rssMb = 0;
    int fds = 0;
    int threads = 0;
    int children = 0;
    int zombies = 0;
};

// Runs the event loop, asleep between events, so the soak itself takes no CPU from the app.
void pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray pngBytes(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A MusicBrainz answer naming exactly the recording that was asked for, on one release.
HttpsTestServer::Response recordingSearch(const HttpsTestServer::Request &request)
{
    const QString query = QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(
        QStringLiteral("query"), QUrl::FullyDecoded);
    static const QRegularExpression quoted(
        QStringLiteral(R"re(recording:"((?:[^"\\]|\\.)*)"(?: AND artist:"((?:[^"\\]|\\.)*)")?)re"));
    const QRegularExpressionMatch match = quoted.match(query);
    const QJsonObject recording{
        {QStringLiteral("title"), match.captured(1)},
        {QStringLiteral("artist-credit"),
         QJsonArray{QJsonObject{{QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), match.captured(2)}}}}}},
        {QStringLiteral("releases"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), ReleaseId},
                                {QStringLiteral("status"), QStringLiteral("Official")},
                                {QStringLiteral("release-group"), QJsonObject{{QStringLiteral("primary-type"), QStringLiteral("Album")}}}}}}};
    return {200, QJsonDocument(QJsonObject{{QStringLiteral("recordings"), QJsonArray{recording}}}).toJson(), {}, true, -1};
}

int count(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

bool isZombie(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

Sample sample(qint64 pid, double minute)
{
    Sample s;
    s.minute = minute;
    s.rssMb = double(Bench::residentKilobytes(pid)) / 1024.0;
    s.fds = count(QStringLiteral("/proc/%1/fd").arg(pid));
    s.threads = int(Bench::threadIds(pid).size());
    const QList<qint64> children = Bench::descendants(pid);
    s.children = int(children.size());
    for (qint64 child : children)
        s.zombies += isZombie(child) ? 1 : 0;
    return s;
}

// A minute's figure from its samples: the median resident memory (a sample that catches a
// late timer or a slow decode does not move it; growth is what lasts) and the highest counts.
Sample minuteOf(QList<Sample> samples)
{
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.rssMb < b.rssMb; });
    const qsizetype middle = samples.size() / 2;
    Sample minute = samples.last();
    minute.rssMb = samples.size() % 2 ? samples.at(middle).rssMb
                                      : (samples.at(middle - 1).rssMb + samples.at(middle).rssMb) / 2;
    for (const Sample &s : samples) {
        minute.minute = std::max(minute.minute, s.minute);
        minute.fds = std::max(minute.fds, s.fds);
        minute.threads = std::max(minute.threads, s.threads);
        minute.children = std::max(minute.children, s.children);
        minute.zombies = std::max(minute.zombies, s.zombies);
    }
    return minute;
}

// Least-squares slope of a figure against time, per hour.
double slopePerHour(const QList<Sample> &samples, double Sample::*figure)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Sample &s : samples) {
        const double x = s.minute / 60.0;
        const double y = s.*figure;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double denominator = n * sxx - sx * sx;
    return n < 2 || denominator == 0 ? 0 : (n * sxy - sx * sy) / denominator;
}

void report(const QList<Sample> &all, int minutes)
{
    QList<Sample> settled;
    for (const Sample &s : all) {
        if (s.minute >= std::min(WarmUpMinutes, minutes / 2))
            settled.append(s);
    }
    const double rssSlope = slopePerHour(settled, &Sample::rssMb);
    std::printf("soak: %d minutes, %lld samples after the first %d minutes\n", minutes, qlonglong(settled.size()),
                std::min(WarmUpMinutes, minutes / 2));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine (up to 256 MB): resident memory only
    // tells something in a build without it.
    std::printf("soak: RSS slope %+.2f MB/hour (AddressSanitizer build: its quarantine grows; the goal applies "
                "to the release build)\n",
                rssSlope);
#else
    std::printf("soak: RSS slope %+.2f MB/hour (goal: under %.1f MB/hour)  %s\n", rssSlope, RssGoalMbPerHour,
                rssSlope < RssGoalMbPerHour ? "met" : "MISSED");
#endif
    const auto flat = [&](const char *name, int Sample::*figure) {
        int low = INT_MAX, high = INT_MIN;
        for (const Sample &s : settled) {
            low = std::min(low, s.*figure);
            high = std::max(high, s.*figure);
        }
        QList<Sample> counts = settled;
        for (Sample &s : counts)
            s.rssMb = s.*figure; // the slope is taken of one double field
        const double slope = slopePerHour(counts, &Sample::rssMb);
        std::printf("soak: %s %d..%d, slope %+.2f per hour (goal: flat)  %s\n", name, low, high, slope,
                    std::abs(slope) < 1.0 ? "met" : "MISSED");
    };
    flat("file descriptors", &Sample::fds);
    flat("threads", &Sample::threads);
    flat("children", &Sample::children);
    int zombies = 0;
    for (const Sample &s : all)
        zombies = std::max(zombies, s.zombies);
    std::printf("soak: zombies at most %d (goal: 0)  %s\n", zombies, zombies == 0 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt()
                                 : (qEnvironmentVariableIsSet("SOAK_MINUTES") ? qEnvironmentVariableIntValue("SOAK_MINUTES") : 60);
    const int neighbourMinutes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt()
        : qEnvironmentVariableIsSet("SOAK_NEIGHBOUR_MINUTES") ? qEnvironmentVariableIntValue("SOAK_NEIGHBOUR_MINUTES")
                                                              : 10;
    const QString buildDir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    qputenv("TAVELIN_BUILD_DIR", QFile::encodeName(buildDir));
    QTemporaryDir work;

    HttpsTestAuthority authority;
    if (!authority.isValid()) {
        std::fputs("soak: openssl could not make a test authority\n", stderr);
        return 1;
    }
    HttpsTestServer server(authority);
    if (!server.listen())
        return 1;
    server.respondWith(QStringLiteral("/ws/2/recording/"), recordingSearch);
    server.respond(QStringLiteral("/search"), {200, QByteArrayLiteral(R"({"results": []})"), {}, true, -1});
    server.respond(QStringLiteral("/release/") + ReleaseId + QStringLiteral("/front-500"),
                   {200, pngBytes(800, QColor(40, 90, 160)), {}, true, -1});
    const QString caPath = work.filePath(QStringLiteral("ca.pem"));
    QFile ca(caPath);
    ca.open(QIODevice::WriteOnly);
    ca.write(authority.authority().toPem());
    ca.close();
    const QString coverPath = work.filePath(QStringLiteral("cover.png"));
    QFile cover(coverPath);
    cover.open(QIODevice::WriteOnly);
    cover.write(pngBytes(3000, QColor(200, 60, 60)));
    cover.close();

    TestMprisPlayerProcess player;
    if (!player.start(QStringLiteral("soak"), QStringLiteral("org.tavelin.SoakPlayer")) || !player.command(QStringLiteral("play"))) {
        std::fputs("soak: the test player did not start\n", stderr);
        return 1;
    }

    QProcess tavelin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVELIN_SOAK_PORT"), QString::number(server.port()));
    environment.insert(QStringLiteral("TAVELIN_SOAK_CA"), caPath);
    // What system libraries keep for the life of the process is not a leak of the app's.
    QStringList leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    leakOptions.append(QStringLiteral("suppressions=" TAVELIN_LEAK_SUPPRESSIONS));
    environment.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions.join(QLatin1Char(':')));
    tavelin.setProcessEnvironment(environment);
    tavelin.setProcessChannelMode(QProcess::SeparateChannels);
    tavelin.setStandardErrorFile(work.filePath(QStringLiteral("app.stderr")));
    tavelin.start(buildDir + QStringLiteral("/bin/tavelin-soak-app"), {});
    if (!tavelin.waitForStarted()) {
        std::fputs("soak: the app did not start\n", stderr);
        return 1;
    }
    const qint64 pid = tavelin.processId();
    std::printf("soak: app %lld, catalog on port %d, %d minutes, hostile neighbour for the first %d\n", pid,
                int(server.port()), minutes, neighbourMinutes);
    std::printf("minute  rss-MB (median)  fds  threads  children  zombies\n");
    std::fflush(stdout);

    QElapsedTimer elapsed;
    elapsed.start();
    int track = 0;
    QTimer tracks;
    tracks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tracks, &QTimer::timeout, &tracks, [&] {
        ++track;
        const QString art = track % 5 == 0 ? QUrl::fromLocalFile(coverPath).toString() : QString();
        // 300 titles in turn: the memory cache fills past its bound and the disk cache prunes.
        player.command(QStringLiteral("track Soak Song %1\tSoak Artist %2\t240\t%3")
                           .arg(track % 300)
                           .arg(track % 300 / 10)
                           .arg(art));
    });
    tracks.start(1000);

    int hover = 0;
    QTimer hovering;
    hovering.setTimerType(Qt::PreciseTimer);
    QObject::connect(&hovering, &QTimer::timeout, &hovering, [&] {
        // In over the bar for 5 s (it opens after 0.5 s), then away (it closes 0.4 s later).
        ++hover % 2 ? DesktopDriver::movePointer(720, 4) : DesktopDriver::movePointer(200, 700);
    });
    QTimer::singleShot(LeaveOffsetMs, Qt::PreciseTimer, &hovering, [&hovering] { hovering.start(5000); });

    Bench::HostileNeighbour neighbour;
    if (neighbourMinutes > 0) {
        neighbour.start(BurstOffsetMs, BurstPeriodMs);
        QTimer::singleShot(neighbourMinutes * 60'000, &neighbour, &Bench::HostileNeighbour::stop);
    }

    QList<Sample> samples;
    for (int minute = 1; minute <= minutes && tavelin.state() == QProcess::Running; ++minute) {
        QList<Sample> taken;
        for (int i = SamplesPerMinute - 1; i >= 0 && tavelin.state() == QProcess::Running; --i) {
            pause(int(qint64(minute) * 60'000 - i * 60'000 / SamplesPerMinute + SampleOffsetMs - elapsed.elapsed()));
            taken.append(sample(pid, elapsed.elapsed() / 60000.0));
        }
        if (taken.isEmpty())
            break;
        const Sample s = minuteOf(taken);
        samples.append(s);
        std::printf("%6.1f  %15.1f  %3d  %7d  %8d  %7d\n", s.minute, s.rssMb, s.fds, s.threads, s.children, s.zombies);
        std::fflush(stdout);
    }
    tracks.stop();
    hovering.stop();
    neighbour.stop();
    const bool survived = tavelin.state() == QProcess::Running;
    tavelin.terminate();
    const bool quit = tavelin.waitForFinished(30'000);
    player.quit();

    std::printf("soak: %d tracks, %lld catalog requests, app %s, quit on SIGTERM %s (exit %d)\n", track,
                qlonglong(server.requests().size()), survived ? "ran throughout" : "DIED",
                quit ? "in time" : "TIMED OUT", tavelin.exitCode());
    std::printf("soak: hostile neighbour sent %lld Toggle calls and rewrote the preferences %lld times\n",
                qlonglong(neighbour.counts().toggles), qlonglong(neighbour.counts().preferenceWrites));
    report(samples, minutes);
    QFile errors(work.filePath(QStringLiteral("app.stderr")));
    errors.open(QIODevice::ReadOnly);
    const QByteArray stderrText = errors.readAll();
    const bool leaked = stderrText.contains("LeakSanitizer");
    const bool sanitizerError = stderrText.contains("AddressSanitizer") || stderrText.contains("runtime error:");
    std::printf("soak: leaks reported on exit: %s; sanitizer errors: %s\n", leaked ? "YES" : "none",
                sanitizerError ? "YES" : "none");
    if (leaked || sanitizerError)
        std::fwrite(stderrText.constData(), 1, size_t(std::min<qsizetype>(stderrText.size(), 20000)), stdout);
    return survived && quit && !leaked && !sanitizerError ? 0 : 1;
}
