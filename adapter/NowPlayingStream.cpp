#include "NowPlayingStream.h"

#include "MprisPlayers.h"
#include "NowPlayingLine.h"

#include <QDateTime>

namespace Tavelin::Adapter {

NowPlayingStream::NowPlayingStream(MprisPlayers &players, int debounceMilliseconds, FILE *output, QObject *parent)
    : QObject(parent)
    , m_players(players)
    , m_output(output)
{
    m_debounce.setSingleShot(true);
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(std::max(0, debounceMilliseconds));
    connect(&m_debounce, &QTimer::timeout, this, &NowPlayingStream::write);
    connect(&m_players, &MprisPlayers::changed, this, [this] {
        // Not restarted by later changes, so a steady trickle still gets written.
        if (!m_debounce.isActive())
            m_debounce.start();
    });
}

QString NowPlayingStream::ShownPlayer() const
{
    const MprisPlayerState *player = m_players.shown();
    return player ? player->busName : QString();
}

void NowPlayingStream::write()
{
    const MprisPlayerState *player = m_players.shown();
    const std::optional<QByteArray> artwork = player ? m_artwork.cachedRead(player->artUrl) : std::nullopt;
    const QByteArray line = NowPlayingLine::build(player, QDateTime::currentMSecsSinceEpoch(), artwork) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), m_output);
    std::fflush(m_output);
}

} // namespace Tavelin::Adapter
