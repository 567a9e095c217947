#include "media/BrowserBridge.h"

#include "platform/Clock.h"
#include "platform/RunningApplications.h"

#include <QDBusConnection>
#include <QVariantMap>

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

} // namespace

BrowserBridge::BrowserBridge(Clock &clock, const RunningApplications *applications, const QString &recordPath,
                             QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_applications(applications)
    , m_recordPath(recordPath)
    , m_reader(new DetachedWorker(this))
{
}

BrowserBridge::~BrowserBridge()
{
    stop();
}

void BrowserBridge::start()
{
    if (m_timer)
        return;
    m_observing = QDBusConnection::sessionBus().connect(QString(), NotificationPath, SourceChangedInterface,
                                                        SourceChangedMember, this,
                                                        SLOT(onSourceChanged(QDBusMessage)));
    m_timer = m_clock.createTimer(this);
    connect(m_timer, &ClockTimer::timeout, this, &BrowserBridge::read);
    m_timer->start(PollInterval);
    read();
}

void BrowserBridge::stop()
{
    if (m_observing) {
        QDBusConnection::sessionBus().disconnect(QString(), NotificationPath, SourceChangedInterface,
                                                 SourceChangedMember, this, SLOT(onSourceChanged(QDBusMessage)));
        m_observing = false;
    }
    if (m_timer) {
        // stop() may run inside the timer's own timeout.
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    m_record.reset();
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
    m_reader->run<std::optional<BrowserMediaRecord>>(
        [path] { return BrowserMediaRecord::readFile(path); },
        [this, generation](const std::optional<BrowserMediaRecord> &record) { readFinished(generation, record); });
}

void BrowserBridge::readFinished(quint64 generation, const std::optional<BrowserMediaRecord> &record)
{
    if (generation != m_generation)
        return;
    m_reading = false;
    m_record = record;
    if (m_record && !m_record->valid(m_clock.now(), isBrowserProcess(m_record->pid)))
        m_record.reset();
    Q_EMIT recordRead();
    // Changes announced while the file was read are seen by one more read.
    if (std::exchange(m_readAgain, false))
        read();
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
