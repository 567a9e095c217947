#pragma once

#include "artwork/Cancellation.h"
#include "artwork/ArtworkMatch.h"
#include "media/MediaSnapshot.h"
#include "platform/DetachedWorker.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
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
    // The artwork decoded for showing (at most CoverImage::shownSide a side); null while absent,
    // and for a moment after an online match is published, until it is decoded.
    QImage image() const { return m_image; }
    std::optional<QUrl> albumURL() const { return m_albumURL; }
    std::optional<QString> provider() const { return m_provider; }
    bool finding() const { return m_finding; }

    void update(const std::optional<MediaSnapshot> &snapshot, bool onlineEnabled);
    // Forgets the current track, so the next update starts afresh even for the same track.
    void forgetTrack();
    // Back to no artwork, cancelling any lookup.
    void clear();
    // Shows the given artwork state as it is, cancelling any lookup (previews and tests).
    void show(std::optional<QByteArray> data, std::optional<QUrl> albumURL, std::optional<QString> provider,
              bool finding);

    // normalized(artist) + "|" + normalized(title)
    static QString trackKey(const ArtworkTrack &track);

Q_SIGNALS:
    void artworkChanged();
    void findingChanged();

private:
    struct Decoded
    {
        QByteArray bytes;
        QImage image; // null: the bytes are no picture
    };

    // Decodes off the GUI thread; done() runs back on it with the decoded picture.
    void decode(const QByteArray &bytes, std::function<void(const Decoded &)> done);
    void decodePlayerArtwork(const QByteArray &bytes);
    void showPlayerArtwork(const Decoded &artwork);
    void startLookup(const ArtworkTrack &track);
    QCoro::Task<> lookUp(ArtworkTrack track, QString key, CancellationToken token);
    void showMatch(const QString &key, const ArtworkMatch &match);
    void cancelLookup();
    void publish(std::optional<QByteArray> data, QImage image, std::optional<QUrl> albumURL,
                 std::optional<QString> provider);
    void setFinding(bool finding);

    Clock &m_clock;
    std::shared_ptr<ArtworkLookup> m_lookup;
    std::optional<CancellationToken> m_pending;
    std::optional<QString> m_key;
    std::optional<QByteArray> m_data;
    QImage m_image;
    std::optional<QUrl> m_albumURL;
    std::optional<QString> m_provider;
    bool m_finding = false;
    // What the last update asked for, applied again once its player artwork is decoded.
    std::optional<MediaSnapshot> m_snapshot;
    bool m_onlineEnabled = false;
    // Stream lines repeat the same artwork: it is decoded once.
    std::optional<Decoded> m_playerArtwork;
    std::optional<QByteArray> m_decodingPlayerArtwork;
    DetachedWorker *m_decoder;
};

} // namespace Tavelin
