#include "media/ArtworkBinding.h"

#include "artwork/ArtworkTrack.h"
#include "media/ArtworkLookup.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

namespace Tavelin {

ArtworkBinding::ArtworkBinding(Clock &clock, std::shared_ptr<ArtworkLookup> lookup, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_lookup(std::move(lookup))
{
}

ArtworkBinding::~ArtworkBinding()
{
    cancelLookup();
}

QString ArtworkBinding::trackKey(const ArtworkTrack &track)
{
    return ArtworkTrack::normalized(track.artist()) + QLatin1Char('|') + ArtworkTrack::normalized(track.title());
}

void ArtworkBinding::update(const std::optional<MediaSnapshot> &snapshot, bool onlineEnabled)
{
    if (snapshot && snapshot->artwork && isDecodableImage(*snapshot->artwork)) {
        showPlayerArtwork(*snapshot->artwork);
        return;
    }
    if (onlineEnabled && snapshot && m_lookup) {
        if (const std::optional<ArtworkTrack> track = ArtworkTrack::make(snapshot->title, snapshot->artist)) {
            startLookup(*track);
            return;
        }
    }
    clear();
}

void ArtworkBinding::forgetTrack()
{
    m_key.reset();
    cancelLookup();
}

void ArtworkBinding::clear()
{
    cancelLookup();
    m_key.reset();
    publish(std::nullopt, std::nullopt, std::nullopt);
    setFinding(false);
}

bool ArtworkBinding::isDecodableImage(const QByteArray &bytes)
{
    if (bytes == m_lastCheckedImage)
        return m_lastCheckedDecodes;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    m_lastCheckedImage = bytes;
    m_lastCheckedDecodes = !reader.read().isNull();
    return m_lastCheckedDecodes;
}

void ArtworkBinding::showPlayerArtwork(const QByteArray &bytes)
{
    cancelLookup();
    m_key.reset();
    publish(bytes, std::nullopt, std::nullopt);
    setFinding(false);
}

void ArtworkBinding::startLookup(const ArtworkTrack &track)
{
    const QString key = trackKey(track);
    if (m_key == key)
        return; // pending, or its result is shown
    cancelLookup();
    m_key = key;
    publish(std::nullopt, std::nullopt, std::nullopt);
    setFinding(true);
    m_pending = CancellationToken();
    lookUp(track, key, *m_pending);
}

QCoro::Task<> ArtworkBinding::lookUp(ArtworkTrack track, QString key, CancellationToken token)
{
    QPointer<ArtworkBinding> self(this);
    std::shared_ptr<ArtworkLookup> lookup = m_lookup;
    // Skipping through tracks cancels each wait before it reaches the network.
    if (!co_await cancellableSleep(m_clock, SettleDelay, token))
        co_return;
    const std::optional<ArtworkMatch> match = co_await lookup->lookup(track, token);
    if (!self || token.isCancelled() || self->m_key != key)
        co_return;
    if (match)
        self->publish(match->data, match->albumURL, match->provider);
    else
        self->publish(std::nullopt, std::nullopt, std::nullopt);
    self->setFinding(false);
}

void ArtworkBinding::cancelLookup()
{
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
}

void ArtworkBinding::publish(std::optional<QByteArray> data, std::optional<QUrl> albumURL,
                             std::optional<QString> provider)
{
    if (m_data == data && m_albumURL == albumURL && m_provider == provider)
        return;
    m_data = std::move(data);
    m_albumURL = std::move(albumURL);
    m_provider = std::move(provider);
    Q_EMIT artworkChanged();
}

void ArtworkBinding::setFinding(bool finding)
{
    if (m_finding == finding)
        return;
    m_finding = finding;
    Q_EMIT findingChanged();
}

} // namespace Tavelin
