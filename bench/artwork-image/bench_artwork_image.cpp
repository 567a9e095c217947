// Normalises a 3000 x 3000 JPEG and a 1500 x 1500 PNG cover (photo-like content) and
// prints the median time and the peak memory of one normalisation, beside ImageMagick's
// `convert INPUT -auto-orient -thumbnail 600x600 -quality 90 OUT.jpg` on the same files
// in the same run. Goal: at most half of ImageMagick's time.
//
// Peak memory is the maximum resident size of a process that does one normalisation
// (this program run with --normalise FILE), so both figures include a process's own
// baseline. "In process" is the time the app pays per image; "as a process" adds the
// start-up of a Qt program, for a like-for-like comparison with a convert run.

#include "artwork/ArtworkImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

extern char **environ;

using namespace Tavelin;

namespace {

constexpr int Runs = 9;

// Gradients, shapes and noise: compresses like a photograph rather than a flat colour.
QImage coverImage(int side, bool alpha)
{
    QImage image(side, side, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(230, 140, 40));
    painter.fillRect(image.rect(), gradient);
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        const int r = int(random.bounded(side / 8)) + 4;
        painter.drawEllipse(QPoint(int(random.bounded(side)), int(random.bounded(side))), r, r);
    }
    painter.end();
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int n = int(random.bounded(8)) - 4;
            const QRgb p = line[x];
            line[x] = qRgba(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                            std::clamp(qBlue(p) + n, 0, 255), alpha ? (x < side / 10 ? 0 : 255) : 255);
        }
    }
    return image;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

struct ChildRun
{
    double milliseconds = -1;
    long peakKilobytes = -1;
    bool ok = false;
};

// --measure PROGRAM ARGS...: runs the program and prints its wall time in milliseconds, its
// peak resident size in kilobytes and its exit status. Done from this small, fresh process
// (before any Qt object exists) because Linux carries the spawning process's peak over into
// the child's figure.
int measure(char *argv[])
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
        return 1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 1;
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double milliseconds = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
    printf("%f %ld %d\n", milliseconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

ChildRun runChild(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure"), program} + arguments);
    if (!process.waitForFinished(120000))
        return {};
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        return {};
    return {fields.at(0).toDouble(), fields.at(1).toLong(), fields.at(2) == "0"};
}

int normaliseOnce(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    return ArtworkImage::normalized(file.readAll()) ? 0 : 1;
}

void benchmark(QTextStream &out, const QString &name, const QString &path, const QString &convert, const QString &scratch)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();

    QList<double> ours;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<QByteArray> jpeg = ArtworkImage::normalized(bytes);
        ours.append(timer.nsecsElapsed() / 1e6);
        if (!jpeg) {
            out << name << " (" << bytes.size() << " bytes): normalisation failed\n";
            return;
        }
    }
    QList<double> oursAsProcess;
    long oursPeak = 0;
    QList<double> theirs;
    long theirsPeak = 0;
    const QString self = QCoreApplication::applicationFilePath();
    for (int i = 0; i < Runs; ++i) {
        const ChildRun child = runChild(self, {QStringLiteral("--normalise"), path});
        oursAsProcess.append(child.milliseconds);
        oursPeak = std::max(oursPeak, child.peakKilobytes);
        if (!convert.isEmpty()) {
            const ChildRun peer = runChild(convert, {path, QStringLiteral("-auto-orient"), QStringLiteral("-thumbnail"),
                                                     QStringLiteral("600x600"), QStringLiteral("-quality"),
                                                     QStringLiteral("90"), scratch + QStringLiteral("/out.jpg")});
            theirs.append(peer.milliseconds);
            theirsPeak = std::max(theirsPeak, peer.peakKilobytes);
        }
    }

    out << name << " (" << bytes.size() << " bytes)\n";
    out << QStringLiteral("  tavelin   median %1 ms in process, %2 ms as a process, peak %3 MB\n")
               .arg(median(ours), 0, 'f', 1)
               .arg(median(oursAsProcess), 0, 'f', 1)
               .arg(oursPeak / 1024.0, 0, 'f', 1);
    if (theirs.isEmpty()) {
        out << "  convert   not installed\n";
        return;
    }
    const double ratio = median(oursAsProcess) / median(theirs);
    out << QStringLiteral("  convert   median %1 ms as a process, peak %2 MB\n")
               .arg(median(theirs), 0, 'f', 1)
               .arg(theirsPeak / 1024.0, 0, 'f', 1);
    const double inProcessRatio = median(ours) / median(theirs);
    out << QStringLiteral("  ratio     %1 in process, %2 process to process, of ImageMagick's time (goal at most 0.5)\n")
               .arg(inProcessRatio, 0, 'f', 2)
               .arg(ratio, 0, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && strcmp(argv[1], "--measure") == 0)
        return measure(argv);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--normalise"))
        return normaliseOnce(arguments.at(2));

    QTextStream out(stdout);
    QTemporaryDir scratch;
    const QString jpeg = scratch.filePath(QStringLiteral("cover-3000.jpg"));
    const QString png = scratch.filePath(QStringLiteral("cover-1500.png"));
    if (!coverImage(3000, false).save(jpeg, "jpeg", 90) || !coverImage(1500, true).save(png, "png")) {
        out << "could not write the test images\n";
        return 1;
    }
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    benchmark(out, QStringLiteral("3000 x 3000 JPEG"), jpeg, convert, scratch.path());
    benchmark(out, QStringLiteral("1500 x 1500 PNG with alpha"), png, convert, scratch.path());
    return 0;
}
