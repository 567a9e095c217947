#pragma once

// What /proc tells about another process: its CPU time, memory and children. Shared by the
// benchmarks that watch the running app from the outside.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <ctime>

namespace Tavelin::Bench {

// User plus system CPU ticks of one process (sysconf(_SC_CLK_TCK) per second).
inline qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

inline QStringList threadIds(qint64 pid)
{
    return QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Nanoseconds the process's threads have run on a CPU.
inline qint64 cpuNanoseconds(qint64 pid)
{
    qint64 total = 0;
    for (const QString &task : threadIds(pid)) {
        QFile file(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(task));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// Times the process's threads went to sleep and were woken again (voluntary context
// switches), all threads together or only the main one.
inline qint64 wakeUps(qint64 pid, bool mainThreadOnly = false)
{
    const QStringList tasks = mainThreadOnly ? QStringList{QString::number(pid)} : threadIds(pid);
    qint64 total = 0;
    for (const QString &task : tasks) {
        QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
        }
    }
    return total;
}

inline qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Every descendant process.
inline QList<qint64> descendants(qint64 pid)
{
    QList<qint64> result;
    for (const QString &task : threadIds(pid)) {
        QFile file(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : file.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                result.append(child.trimmed().toLongLong());
        }
    }
    for (qint64 child : QList<qint64>(result))
        result += descendants(child);
    return result;
}

// Milliseconds of CPU time by one of clock_gettime's CPU clocks: CLOCK_THREAD_CPUTIME_ID for
// the calling thread, CLOCK_PROCESS_CPUTIME_ID for this whole process.
inline double cpuMilliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The system's load average over the last minute, as /proc/loadavg has it: on a busy machine
// wall times mostly measure the wait for a core, so benchmarks print it beside them.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

} // namespace Tavelin::Bench
