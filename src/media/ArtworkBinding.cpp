#include "media/ArtworkBinding.h"

#include "artwork/ArtworkTrack.h"
#include "artwork/CoverImage.h"
#include "media/ArtworkLookup.h"

#include <QPointer>

namespace Tavelin {

ArtworkBinding::ArtworkBinding(Clock &clock, std::shared_ptr<ArtworkLookup> lookup, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_lookup(std::move(lookup))
    , m_decoder(new DetachedWorker(this))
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
    m_snapshot = snapshot;
    m_onlineEnabled = onlineEnabled;
    if (snapshot && snapshot->artwork) {
        // Bytes that do not decode as a picture count as no artwork.
        if (!m_playerArtwork || m_playerArtwork->bytes != *snapshot->artwork) {
            decodePlayerArtwork(*snapshot->artwork);
            return;
        }
        if (!m_playerArtwork->image.isNull()) {
            showPlayerArtwork(*m_playerArtwork);
            return;
        }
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
    m_snapshot.reset();
    m_decodingPlayerArtwork.reset();
    publish(std::nullopt, QImage(), std::nullopt, std::nullopt);
    setFinding(false);
}

void ArtworkBinding::show(std::optional<QByteArray> data, std::optional<QUrl> albumURL,
                          std::optional<QString> provider, bool finding)
{
    cancelLookup();
    m_key.reset();
    m_snapshot.reset();
    m_decodingPlayerArtwork.reset();
    // A prepared state is shown whole and at once: its picture is decoded here.
    QImage image = data ? CoverImage::decode(*data) : QImage();
    publish(std::move(data), std::move(image), std::move(albumURL), std::move(provider));
    setFinding(finding);
}

void ArtworkBinding::decode(const QByteArray &bytes, std::function<void(const Decoded &)> done)
{
    m_decoder->run<Decoded>([bytes] { return Decoded{bytes, CoverImage::decode(bytes)}; }, std::move(done));
}

void ArtworkBinding::decodePlayerArtwork(const QByteArray &bytes)
{
    // What is shown stays until the new picture is ready: a few milliseconds, or longer
    // for a very large one, but never on the GUI thread.
    if (m_decodingPlayerArtwork == bytes)
        return;
    m_decodingPlayerArtwork = bytes;
    decode(bytes, [this](const Decoded &decoded) {
        if (m_decodingPlayerArtwork != decoded.bytes)
            return; // newer artwork came meanwhile, or the binding was cleared
        m_decodingPlayerArtwork.reset();
        m_playerArtwork = decoded;
        update(m_snapshot, m_onlineEnabled);
    });
}

void ArtworkBinding::showPlayerArtwork(const Decoded &artwork)
{
    cancelLookup();
    m_key.reset();
    publish(artwork.bytes, artwork.image, std::nullopt, std::nullopt);
    setFinding(false);
}

void ArtworkBinding::startLookup(const ArtworkTrack &track)
{
    const QString key = trackKey(track);
    if (m_key == key)
        return; // pending, or its result is shown
    cancelLookup();
    m_key = key;
    publish(std::nullopt, QImage(), std::nullopt, std::nullopt);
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
    if (match) {
        self->showMatch(key, *match);
        co_return;
    }
    self->publish(std::nullopt, QImage(), std::nullopt, std::nullopt);
    self->setFinding(false);
}

void ArtworkBinding::showMatch(const QString &key, const ArtworkMatch &match)
{
    // The match is published at once; its picture follows once decoded off the GUI thread
    // (a cache file is outside input, and may hold any picture).
    publish(match.data, QImage(), match.albumURL, match.provider);
    setFinding(false);
    decode(match.data, [this, key](const Decoded &decoded) {
        if (m_key != key || m_data != decoded.bytes || decoded.image.isNull())
            return;
        m_image = decoded.image;
        Q_EMIT artworkChanged();
    });
}

void ArtworkBinding::cancelLookup()
{
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
}

void ArtworkBinding::publish(std::optional<QByteArray> data, QImage image, std::optional<QUrl> albumURL,
                             std::optional<QString> provider)
{
    if (m_data == data && m_albumURL == albumURL && m_provider == provider)
        return;
    m_data = std::move(data);
    m_image = std::move(image);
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
