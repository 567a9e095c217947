/*
 * Keeps this adapter's output in step with the stream the running Tavelin started, or lets it
 * write its own state when there is no such stream. start watches the stream's bus name. Each
 * owner change, and each disappearance of the followed connection, re-runs decide, which picks the
 * trusted leader through StreamTrust. follow subscribes to that leader's LineWritten signal and
 * asks it for its current line with Follow. stopFollowing undoes the subscription and the watch
 * before any other leader is taken.
 */
#include "StreamFollower.h"

#include "NowPlayingStream.h"
#include "StreamTrust.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Tavelin::Adapter {

namespace {

const QString StreamService = QStringLiteral("org.tavelin.MediaRemoteAdapter");
const QString StreamPath = QStringLiteral("/org/tavelin/MediaRemoteAdapter");
const QString StreamInterface = QStringLiteral("org.tavelin.MediaRemoteAdapter");
constexpr int FollowTimeoutMs = 2000;

} // namespace

StreamFollower::StreamFollower(const QDBusConnection &bus, NowPlayingStream &stream, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_stream(stream)
{
    m_owner.setConnection(bus);
    m_owner.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_leaderGone.setConnection(bus);
    m_leaderGone.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // Both watchers re-run the whole decision rather than acting on what the signal carries.
    connect(&m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &StreamFollower::decide);
    connect(&m_leaderGone, &QDBusServiceWatcher::serviceUnregistered, this, &StreamFollower::decide);
}

void StreamFollower::start()
{
    // Tavelin reads this stream from the pipe it made: what it shows is this adapter's own
    // view, whatever else is on the bus.
    if (StreamTrust::startedByApp(m_bus))
        return;
    m_owner.addWatchedService(StreamService);
    // Run once at start, because a leader already on the bus sends no owner-change signal.
    decide();
}

void StreamFollower::decide()
{
    const std::optional<QString> leader = StreamTrust::appStream(m_bus);
    if (!leader) {
        // With no leader and nothing followed, the stream is already writing its own state, so
        // nothing changes.
        if (!m_followed.isEmpty())
            writeOwnState();
        return;
    }
    if (*leader != m_followed)
        follow(*leader);
}

void StreamFollower::follow(const QString &leader)
{
    // Any earlier leader is dropped first, so lines reach the stream from one connection only.
    stopFollowing();
    m_stream.setMirroring(true);
    m_followed = leader;
    m_leaderGone.addWatchedService(leader);
    // Lines come from that connection alone: no other program can write into this stream.
    m_bus.connect(leader, StreamPath, StreamInterface, QStringLiteral("LineWritten"), this, SLOT(onLineWritten(QString)));
    const QDBusMessage call = QDBusMessage::createMethodCall(leader, StreamPath, StreamInterface, QStringLiteral("Follow"));
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, FollowTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, leader](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        // A reply from a leader that has been replaced in the meantime is dropped.
        if (leader != m_followed)
            return;
        const QDBusPendingReply<QString> reply = *finished;
        // A stream that does not answer decides nothing: this one shows its own view.
        if (reply.isError()) {
            writeOwnState();
            return;
        }
        // An empty reply mirrors nothing, and the leader's next LineWritten supplies the line.
        if (!reply.value().isEmpty())
            m_stream.mirror(reply.value().toUtf8());
    });
}

void StreamFollower::onLineWritten(const QString &line)
{
    // Signals still queued after writeOwnState turned mirroring off are ignored.
    if (m_stream.mirroring())
        m_stream.mirror(line.toUtf8());
}

void StreamFollower::stopFollowing()
{
    if (m_followed.isEmpty())
        return;
    m_bus.disconnect(m_followed, StreamPath, StreamInterface, QStringLiteral("LineWritten"), this,
                     SLOT(onLineWritten(QString)));
    m_leaderGone.removeWatchedService(m_followed);
    m_followed.clear();
}

void StreamFollower::writeOwnState()
{
    stopFollowing();
    m_stream.setMirroring(false);
    m_stream.writeNow();
}

} // namespace Tavelin::Adapter
