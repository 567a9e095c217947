#include "media/BrowserBridge.h"

#include "media/RecordFileWatch.h"
#include "platform/Clock.h"
#include "platform/RunningApplications.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QFile>
#include <QVariantMap>

#include <sys/stat.h>
#include <cmath>
#include <utility>

namespace Tavelin {

namespace {

// Notifications between processes travel as session-bus signals: the notification name
// splits into interface and member at its last dot.
const QString NotificationPath = QStringLiteral("/org/tavelin/Notifications");
const QString SourceChangedInterface = QStringLiteral("org.tavelin.media.source");
const QString SourceChangedMember = QStringLiteral("changed");
const QString CommandInterface = QStringLiteral("org.tavelin.media.command");
const QString CommandMember = QStringLiteral("vesperweb");

// Coarser than the time stamps of any file system the data folder may live on.
constexpr qint64 TimestampGranularityMs = 2000;

} // namespace

BrowserBridge::BrowserBridge(Clock &clock, const RunningApplications *applications, const QString &recordPath,
                             QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_applications(applications)
    , m_recordPath(recordPath)
    , m_fileWatch(new RecordFileWatch(recordPath, this))
    , m_reader(new DetachedWorker(this))
{
    connect(m_fileWatch, &RecordFileWatch::changed, this, [this] {
        if (m_running)
            read();
    });
    // The file system stopped telling (no watch left): fall back on the poll.
    connect(m_fileWatch, &RecordFileWatch::lost, this, [this] {
        if (m_running)
            startPolling();
    });
}

BrowserBridge::~BrowserBridge()
{
    stop();
}

void BrowserBridge::start()
{
    if (m_running)
        return;
    m_running = true;
    m_observing = QDBusConnection::sessionBus().connect(QString(), NotificationPath, SourceChangedInterface,
                                                        SourceChangedMember, this,
                                                        SLOT(onSourceChanged(QDBusMessage)));
    m_validityTimer = m_clock.createTimer(this);
    m_validityTimer->setSingleShot(true);
    connect(m_validityTimer, &ClockTimer::timeout, this, [this] { accept(m_decoded); });
    if (!m_fileNotificationsEnabled || !m_fileWatch->start())
        startPolling();
    read();
}

void BrowserBridge::startPolling()
{
    if (m_pollTimer)
        return;
    m_pollTimer = m_clock.createTimer(this);
    connect(m_pollTimer, &ClockTimer::timeout, this, &BrowserBridge::poll);
    m_pollTimer->start(PollInterval);
}

bool BrowserBridge::isPolling() const
{
    return m_pollTimer && m_pollTimer->isActive();
}

void BrowserBridge::stop()
{
    if (m_observing) {
        QDBusConnection::sessionBus().disconnect(QString(), NotificationPath, SourceChangedInterface,
                                                 SourceChangedMember, this, SLOT(onSourceChanged(QDBusMessage)));
        m_observing = false;
    }
    m_fileWatch->stop();
    // stop() may run inside a timer's own timeout.
    for (QPointer<ClockTimer> *timer : {&m_pollTimer, &m_validityTimer}) {
        if (*timer) {
            (*timer)->stop();
            (*timer)->deleteLater();
            *timer = nullptr;
        }
    }
    m_running = false;
    m_record.reset();
    m_readStamp.reset();
    m_decoded.reset();
    ++m_generation;
    m_reading = false;
    m_readAgain = false;
}

void BrowserBridge::onSourceChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty() || arguments.first().toString() != BrowserMediaRecord::bundleIdentifier())
        return;
    if (isRunning())
        read();
}

void BrowserBridge::read()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    const quint64 generation = m_generation;
    const QString path = m_recordPath;
    // Stamped before reading: a write during the read shows as a change on the next poll.
    const std::optional<FileStamp> stamp = trustedStamp(path);
    m_reader->run<std::optional<BrowserMediaRecord>>(
        [path] { return BrowserMediaRecord::readFile(path); },
        [this, generation, stamp](const std::optional<BrowserMediaRecord> &record) {
            readFinished(generation, stamp, record);
        });
}

void BrowserBridge::poll()
{
    if (m_reading || !m_readStamp || stamp(m_recordPath) != *m_readStamp) {
        read();
        return;
    }
    accept(m_decoded);
}

void BrowserBridge::readFinished(quint64 generation, const std::optional<FileStamp> &stamp,
                                 const std::optional<BrowserMediaRecord> &record)
{
    if (generation != m_generation)
        return;
    m_reading = false;
    m_readStamp = stamp;
    accept(record);
    // Changes announced while the file was read are seen by one more read.
    if (std::exchange(m_readAgain, false))
        read();
}

void BrowserBridge::accept(const std::optional<BrowserMediaRecord> &decoded)
{
    m_decoded = decoded;
    m_record = decoded;
    // The process is looked up only for a record that is otherwise valid: a stale record
    // costs nothing more.
    if (m_record && !(m_record->valid(m_clock.now(), true) && isBrowserProcess(m_record->pid)))
        m_record.reset();
    scheduleValidityChange();
    Q_EMIT recordRead();
}

void BrowserBridge::scheduleValidityChange()
{
    if (!m_validityTimer)
        return;
    m_validityTimer->stop();
    if (!m_decoded)
        return;
    const double now = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    double moment = 0;
    if (m_record) {
        moment = m_decoded->updatedAt + BrowserMediaRecord::StaleAge;
    } else {
        // A record stamped too far ahead becomes valid once the clock reaches its skew limit,
        // if nothing else keeps it out.
        moment = m_decoded->updatedAt + BrowserMediaRecord::EarliestAge;
        const QDateTime then = QDateTime::fromMSecsSinceEpoch(qint64(std::ceil(moment * 1000.0)), Qt::UTC);
        if (moment <= now || !m_decoded->valid(then, true))
            return;
    }
    // Rounded up to whole milliseconds, so that the timer never fires just before the moment.
    m_validityTimer->start(std::max(std::ceil((moment - now) * 1000.0), 0.0) / 1000.0);
}

BrowserBridge::FileStamp BrowserBridge::stamp(const QString &path)
{
    // stat() opens nothing: a FIFO or device at the path cannot hold this thread.
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    const auto nanoseconds = [](const timespec &time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                     nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

std::optional<BrowserBridge::FileStamp> BrowserBridge::trustedStamp(const QString &path)
{
    const FileStamp current = stamp(path);
    if (QDateTime::currentMSecsSinceEpoch() - current.modifiedNs / 1'000'000 < TimestampGranularityMs)
        return std::nullopt;
    return current;
}

bool BrowserBridge::isBrowserProcess(qint32 pid) const
{
    return m_applications && m_applications->applicationId(pid) == BrowserMediaRecord::bundleIdentifier();
}

void BrowserBridge::postCommand(qint32 pid, int command)
{
    QDBusMessage signal = QDBusMessage::createSignal(NotificationPath, CommandInterface, CommandMember);
    const QVariantMap userInfo{{QStringLiteral("pid"), pid}, {QStringLiteral("command"), command}};
    signal << BrowserMediaRecord::bundleIdentifier() << userInfo;
    QDBusConnection::sessionBus().send(signal);
}

} // namespace Tavelin
