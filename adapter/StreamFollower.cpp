#include "StreamFollower.h"

#include "NowPlayingStream.h"

#include <QDBusConnectionInterface>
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
    , m_owner(StreamService, bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                if (owner == m_bus.baseService())
                    writeOwnState(); // the first stream has gone: this one decides now
                else if (!owner.isEmpty())
                    follow(owner);
            });
}

void StreamFollower::start()
{
    m_stream.setMirroring(true);
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(StreamService);
    if (!owner.isValid() || owner.value() == m_bus.baseService()) {
        writeOwnState();
        return;
    }
    follow(owner.value());
}

void StreamFollower::follow(const QString &owner)
{
    if (!m_followed.isEmpty())
        m_bus.disconnect(m_followed, StreamPath, StreamInterface, QStringLiteral("LineWritten"), this,
                         SLOT(onLineWritten(QString)));
    m_followed = owner;
    // Lines come from that connection alone: no other program can write into this stream.
    m_bus.connect(owner, StreamPath, StreamInterface, QStringLiteral("LineWritten"), this, SLOT(onLineWritten(QString)));
    const QDBusMessage call = QDBusMessage::createMethodCall(owner, StreamPath, StreamInterface, QStringLiteral("Follow"));
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, FollowTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        if (owner != m_followed)
            return;
        const QDBusPendingReply<QString> reply = *finished;
        // A first stream that does not answer decides nothing: this one shows its own view.
        if (reply.isError()) {
            writeOwnState();
            return;
        }
        if (!reply.value().isEmpty())
            m_stream.mirror(reply.value().toUtf8());
    });
}

void StreamFollower::onLineWritten(const QString &line)
{
    if (m_stream.mirroring())
        m_stream.mirror(line.toUtf8());
}

void StreamFollower::writeOwnState()
{
    if (!m_followed.isEmpty())
        m_bus.disconnect(m_followed, StreamPath, StreamInterface, QStringLiteral("LineWritten"), this,
                         SLOT(onLineWritten(QString)));
    m_followed.clear();
    m_stream.setMirroring(false);
    m_stream.writeNow();
}

} // namespace Tavelin::Adapter
