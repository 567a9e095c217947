#pragma once

#include "artwork/Cancellation.h"
#include "media/MediaSnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Tavelin {

class ArtworkLookup;
class ArtworkTrack;
class Clock;

// Decides which picture goes with the shown snapshot: the player's own artwork at once, or
// an online lookup once the track has stayed current for a moment. A result is applied only
// while its track is still the current one.
class ArtworkBinding : public QObject
{
    Q_OBJECT
public:
    static constexpr double SettleDelay = 0.65;

    ArtworkBinding(Clock &clock, std::shared_ptr<ArtworkLookup> lookup, QObject *parent = nullptr);
    ~ArtworkBinding() override;

    std::optional<QByteArray> data() const { return m_data; }
    std::optional<QUrl> albumURL() const { return m_albumURL; }
    std::optional<QString> provider() const { return m_provider; }
    bool finding() const { return m_finding; }

    void update(const std::optional<MediaSnapshot> &snapshot, bool onlineEnabled);
    // Forgets the current track, so the next update starts afresh even for the same track.
    void forgetTrack();
    // Back to no artwork, cancelling any lookup.
    void clear();

    // normalized(artist) + "|" + normalized(title)
    static QString trackKey(const ArtworkTrack &track);

Q_SIGNALS:
    void artworkChanged();
    void findingChanged();

private:
    bool isDecodableImage(const QByteArray &bytes);
    void showPlayerArtwork(const QByteArray &bytes);
    void startLookup(const ArtworkTrack &track);
    QCoro::Task<> lookUp(ArtworkTrack track, QString key, CancellationToken token);
    void cancelLookup();
    void publish(std::optional<QByteArray> data, std::optional<QUrl> albumURL, std::optional<QString> provider);
    void setFinding(bool finding);

    Clock &m_clock;
    std::shared_ptr<ArtworkLookup> m_lookup;
    std::optional<CancellationToken> m_pending;
    std::optional<QString> m_key;
    std::optional<QByteArray> m_data;
    std::optional<QUrl> m_albumURL;
    std::optional<QString> m_provider;
    bool m_finding = false;
    // Stream lines repeat the same artwork; decode it once.
    QByteArray m_lastCheckedImage;
    bool m_lastCheckedDecodes = false;
};

} // namespace Tavelin
