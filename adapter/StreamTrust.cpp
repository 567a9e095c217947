/*
 * Decides which stream connections on the session bus to believe, by asking the bus daemon for the
 * process behind a name and reading /proc. A stream counts as Tavelin's when its process's parent
 * owns the app name and it runs the same executable file. A sibling is matched the same way, but
 * against this process's own parent. The helpers do the daemon queries and the file checks, and
 * parentOf parses the process's stat file.
 */
#include "StreamTrust.h"

#include <QByteArray>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavelin::Adapter::StreamTrust {

namespace {

const QString StreamService = QStringLiteral("org.tavelin.MediaRemoteAdapter");
const QString AppService = QStringLiteral("org.tavelin.Tavelin");
// Asked of the bus daemon only, which always answers.
constexpr int DaemonTimeoutMs = 5000;

qint64 processOf(const QDBusConnection &bus, const QString &name)
{
    const QDBusReply<uint> pid = bus.interface()->servicePid(name);
    // 0 stands for unknown, and every caller treats it as no process.
    return pid.isValid() ? qint64(pid.value()) : 0;
}

QStringList streamConnections(const QDBusConnection &bus)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners")) << StreamService;
    // The owner comes first and the queued connections follow, so every stream that queued for the
    // name is a candidate; the list is empty when the daemon call fails.
    const QDBusReply<QStringList> owners = bus.call(call, QDBus::Block, DaemonTimeoutMs);
    return owners.isValid() ? owners.value() : QStringList();
}

// The process runs the adapter program: the same file, not merely the same name.
bool runsProgram(qint64 pid, const QString &program)
{
    struct stat adapter {};
    struct stat other {};
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    // stat follows the /proc exe link, and equal device and inode numbers mean the same file even
    // when it is reached by another path.
    return ::stat(QFile::encodeName(program).constData(), &adapter) == 0 && ::stat(exe.constData(), &other) == 0
        && adapter.st_dev == other.st_dev && adapter.st_ino == other.st_ino;
}

std::optional<QString> streamStartedBy(const QDBusConnection &bus, qint64 parent, const QString &program)
{
    if (parent <= 0)
        return std::nullopt;
    for (const QString &connection : streamConnections(bus)) {
        // This adapter's own connection is never taken as its own leader or sibling.
        if (connection == bus.baseService())
            continue;
        const qint64 pid = processOf(bus, connection);
        // The first match in the daemon's order wins.
        if (pid > 0 && parentOf(pid) == parent && runsProgram(pid, program))
            return connection;
    }
    return std::nullopt;
}

} // namespace

qint64 parentOf(qint64 pid)
{
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, so the fields
    // are counted from the last ')'.
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    const QByteArray stat(buffer, qsizetype(got));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    // Skipping ") " after the last ')' in "1234 (a) b) S 1 ..." leaves "S 1 ...", so fields[1] is
    // the parent, 1.
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    return ok ? parent : 0;
}

bool startedByApp(const QDBusConnection &bus)
{
    const qint64 app = processOf(bus, AppService);
    // True only when this process's parent is the process that owns the app name.
    return app > 0 && app == qint64(::getppid());
}

std::optional<QString> appStream(const QDBusConnection &bus, const QString &adapterProgram)
{
    // When no one owns the app name its process is 0, and streamStartedBy then returns nothing.
    return streamStartedBy(bus, processOf(bus, AppService), adapterProgram);
}

std::optional<QString> siblingStream(const QDBusConnection &bus)
{
    return streamStartedBy(bus, qint64(::getppid()), QStringLiteral("/proc/self/exe"));
}

} // namespace Tavelin::Adapter::StreamTrust
