#pragma once

#include "media/MediaSnapshot.h"
#include "platform/PlatformContext.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <optional>

namespace Tavelin {

// The now-playing service: follows the system's players and the companion browser and
// publishes the one snapshot the views show, with its artwork.
class UniversalMedia : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<Tavelin::MediaSnapshot> snapshot READ snapshot WRITE setSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    Q_PROPERTY(std::optional<QByteArray> artworkData READ artworkData NOTIFY artworkChanged)
    Q_PROPERTY(std::optional<QUrl> artworkAlbumURL READ artworkAlbumURL NOTIFY artworkChanged)
    Q_PROPERTY(std::optional<QString> artworkProvider READ artworkProvider NOTIFY artworkChanged)
    Q_PROPERTY(bool findingArtwork READ findingArtwork NOTIFY findingArtworkChanged)
    Q_PROPERTY(bool onlineArtworkEnabled READ onlineArtworkEnabled WRITE setOnlineArtworkEnabled NOTIFY onlineArtworkEnabledChanged)

public:
    explicit UniversalMedia(const PlatformContext &platform, QObject *parent = nullptr);
    ~UniversalMedia() override;

    std::optional<MediaSnapshot> snapshot() const { return m_snapshot; }
    void setSnapshot(const std::optional<MediaSnapshot> &snapshot);

    std::optional<QString> error() const { return m_error; }
    bool connected() const { return m_connected; }
    std::optional<QByteArray> artworkData() const { return m_artworkData; }
    std::optional<QUrl> artworkAlbumURL() const { return m_artworkAlbumURL; }
    std::optional<QString> artworkProvider() const { return m_artworkProvider; }
    bool findingArtwork() const { return m_findingArtwork; }
    bool onlineArtworkEnabled() const { return m_onlineArtworkEnabled; }
    void setOnlineArtworkEnabled(bool enabled);
    QString sourceName() const;

    void start();
    void stop();
    void send(int command);

Q_SIGNALS:
    void snapshotChanged();
    void errorChanged();
    void connectedChanged();
    void artworkChanged();
    void findingArtworkChanged();
    void onlineArtworkEnabledChanged();

private:
    PlatformContext m_platform;
    std::optional<MediaSnapshot> m_snapshot;
    std::optional<QString> m_error;
    bool m_connected = false;
    std::optional<QByteArray> m_artworkData;
    std::optional<QUrl> m_artworkAlbumURL;
    std::optional<QString> m_artworkProvider;
    bool m_findingArtwork = false;
    bool m_onlineArtworkEnabled = true;
};

} // namespace Tavelin
