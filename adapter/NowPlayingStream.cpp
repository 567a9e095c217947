/*
 * Writes now-playing lines to a FILE and, as targeted D-Bus signals, to registered followers. A
 * change of the players starts a single-shot debounce timer whose timeout calls write(), which
 * builds a line from the shown player, its cached artwork and all players. While mirroring, these
 * writes are suppressed and mirror() passes on another stream's lines instead. ShownPlayer,
 * ChoosePlayer and Follow are exported over D-Bus, and the last line is kept for new followers.
 */
#include "NowPlayingStream.h"

#include "MprisPlayers.h"
#include "NowPlayingLine.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>

namespace Tavelin::Adapter {

namespace {

const QString StreamPath = QStringLiteral("/org/tavelin/MediaRemoteAdapter");
const QString StreamInterface = QStringLiteral("org.tavelin.MediaRemoteAdapter");

} // namespace

NowPlayingStream::NowPlayingStream(MprisPlayers &players, int debounceMilliseconds, FILE *output, QObject *parent)
    : QObject(parent)
    , m_players(players)
    , m_output(output)
{
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    // A negative interval becomes 0, which fires on the next pass of the event loop.
    m_debounce.setInterval(std::max(0, debounceMilliseconds));
    connect(&m_debounce, &QTimer::timeout, this, &NowPlayingStream::write);
    connect(&m_players, &MprisPlayers::changed, this, [this] {
        // Not restarted by later changes, so a steady trickle still gets written.
        if (!m_mirroring && !m_debounce.isActive())
            m_debounce.start();
    });
    m_followerWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // A follower that leaves the bus is forgotten and no longer watched.
    connect(&m_followerWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &follower) {
        m_followers.remove(follower);
        m_followerWatcher.removeWatchedService(follower);
    });
}

QString NowPlayingStream::ShownPlayer() const
{
    const MprisPlayerState *player = m_players.shown();
    return player ? player->busName : QString();
}

bool NowPlayingStream::ChoosePlayer(const QString &busName)
{
    // Followers mirror this stream: the choice is made here for all of them.
    return m_players.choose(busName);
}

QString NowPlayingStream::Follow()
{
    // When called directly rather than over D-Bus, nothing is registered and only the last line is
    // returned.
    if (calledFromDBus()) {
        const QString follower = message().service();
        if (!m_followers.contains(follower)) {
            m_followers.insert(follower);
            m_followerWatcher.setConnection(connection());
            m_followerWatcher.addWatchedService(follower);
        }
    }
    // Empty until the first line is written.
    return QString::fromUtf8(m_lastLine);
}

void NowPlayingStream::setMirroring(bool mirroring)
{
    m_mirroring = mirroring;
    // A pending debounced write is dropped, so no line of this stream's own slips in among the
    // mirrored ones.
    if (mirroring)
        m_debounce.stop();
}

bool NowPlayingStream::mirror(const QByteArray &line)
{
    // Another stream's output: one line of bounded size, or nothing.
    if (line.isEmpty() || line.size() > MaximumMirroredLine || line.contains('\n') || line.contains('\r'))
        return false;
    emitLine(line);
    return true;
}

void NowPlayingStream::writeNow()
{
    // Stopping the timer first prevents a pending debounce from writing the same state a second
    // time.
    m_debounce.stop();
    write();
}

void NowPlayingStream::write()
{
    if (m_mirroring)
        return;
    const MprisPlayerState *player = m_players.shown();
    // cachedRead avoids reading the same art file again for each line.
    const std::optional<QByteArray> artwork = player ? m_artwork.cachedRead(player->artUrl) : std::nullopt;
    emitLine(NowPlayingLine::build(player, QDateTime::currentMSecsSinceEpoch(), artwork, m_players.players()));
}

void NowPlayingStream::emitLine(const QByteArray &line)
{
    // Kept before writing, so a Follow() arriving next answers with this line.
    m_lastLine = line;
    const QByteArray terminated = line + '\n';
    std::fwrite(terminated.constData(), 1, size_t(terminated.size()), m_output);
    // Flushed per line, so a reader sees each line as soon as it is written.
    std::fflush(m_output);
    if (m_followers.isEmpty())
        return;
    const QString text = QString::fromUtf8(line);
    for (const QString &follower : std::as_const(m_followers)) {
        // A targeted signal reaches only the named follower, sent on the session bus.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(follower, StreamPath, StreamInterface, QStringLiteral("LineWritten"));
        signal << text;
        QDBusConnection::sessionBus().send(signal);
    }
}

} // namespace Tavelin::Adapter
