#pragma once

#include "media/AdapterLocation.h"
#include "media/MediaSnapshot.h"
#include "media/RequestedSetting.h"
#include "platform/PlatformContext.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace Tavelin {

class AdapterCommands;
class AdapterStream;
class ArtworkBinding;
class ArtworkLookup;
class BrowserBridge;
class Clock;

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
    Q_PROPERTY(std::optional<double> volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(std::optional<bool> shuffle READ shuffle NOTIFY shuffleChanged)
    Q_PROPERTY(std::optional<Tavelin::LoopStatus> loopStatus READ loopStatus NOTIFY loopStatusChanged)

public:
    static constexpr int TogglePlayPause = 2;
    static constexpr int NextTrack = 4;
    static constexpr int PreviousTrack = 5;
    // One step of the volume by wheel or key.
    static constexpr double VolumeStep = 0.05;

    // Looks artwork up in the artwork repository's default cache.
    // A state of the service as a picture or a test wants to show it: a snapshot and what
    // surrounds it, without players, adapter or network.
    struct Preview
    {
        std::optional<MediaSnapshot> snapshot;
        bool connected = true;
        std::optional<QString> error;
        std::optional<QByteArray> artworkData;
        std::optional<QUrl> artworkAlbumURL;
        std::optional<QString> artworkProvider;
        bool findingArtwork = false;
    };

    explicit UniversalMedia(const PlatformContext &platform, QObject *parent = nullptr);
    // Looks artwork up through the given lookup (none: no online artwork).
    UniversalMedia(const PlatformContext &platform, std::shared_ptr<ArtworkLookup> artworkLookup,
                   QObject *parent = nullptr);
    ~UniversalMedia() override;

    std::optional<MediaSnapshot> snapshot() const { return m_snapshot; }
    void setSnapshot(const std::optional<MediaSnapshot> &snapshot);

    std::optional<QString> error() const { return m_error; }
    bool connected() const { return m_connected; }
    std::optional<QByteArray> artworkData() const;
    // artworkData decoded off the GUI thread at the size covers are shown; null while absent.
    // Views draw this rather than decoding the bytes again.
    QImage artworkImage() const;
    std::optional<QUrl> artworkAlbumURL() const;
    std::optional<QString> artworkProvider() const;
    bool findingArtwork() const;
    bool onlineArtworkEnabled() const { return m_onlineArtworkEnabled; }
    void setOnlineArtworkEnabled(bool enabled);
    QString sourceName() const;
    // The name of the app that runs a player, named as sourceName() names the shown one.
    QString playerName(const MediaPlayerEntry &player) const;

    void start();
    void stop();
    void send(int command);

    // Requests to the system player the snapshot shows; nothing for the browser or without one.
    // A position within the track (only a track that can be sought); seekAnswered() follows.
    void seek(double seconds);
    // The player's volume, shuffle and repeat: each the value asked for last, until the player
    // has answered and reported again; else the player's own. Absent for a player without it.
    // While one request for a setting is on its way, only the latest of the next is kept.
    std::optional<double> volume() const;
    std::optional<bool> shuffle() const;
    std::optional<LoopStatus> loopStatus() const;
    // Clamped to 0 … 1.
    void setVolume(double volume);
    void changeVolumeBy(double step);
    void setShuffle(bool shuffle);
    void setLoopStatus(LoopStatus status);
    // Shows that player (a MediaPlayerEntry id) until another begins playing.
    void choosePlayer(const QString &id);
    // Publishes the preview's state as it is, for tavelin-shot and tests. Nothing is started
    // or looked up, and no command leaves; the next stream line or record read replaces the
    // snapshot.
    void showPreview(const Preview &preview);

    // Command children launched and not yet ended.
    qsizetype runningCommandCount() const;
    // A read of the browser's record has been asked for whose result is still to come.
    bool readingBrowserRecord() const;
    // The record file of the companion browser this service reads.
    static QString browserRecordPath();

    static QString missingAdapterMessage();
    static QString connectionStoppedMessage();
    static QString commandRefusedMessage();

Q_SIGNALS:
    // The snapshot became another; a line repeating the shown one announces nothing.
    void snapshotChanged();
    // A track came or went, or became another track or another player's.
    void trackChanged();
    // A track came or went, or started or stopped playing: what the automatic page follows.
    void playingChanged();
    // The adapter wrote a line: the system players' state is known.
    void systemReported();
    void errorChanged();
    void connectedChanged();
    void artworkChanged();
    void findingArtworkChanged();
    void onlineArtworkEnabledChanged();
    void volumeChanged();
    void shuffleChanged();
    void loopStatusChanged();
    void seekAnswered(bool accepted);

private:
    Clock &clock() const;
    void selectSource();
    void updateArtwork();
    void readStreamLine(const QByteArray &line);
    void streamEnded();
    void setError(const std::optional<QString> &error);
    void setConnected(bool connected);
    bool controlsSystemPlayer() const;
    void request(const QStringList &arguments, std::function<void(bool accepted)> finished = {});

    // The player's settings as shown, to tell what a change of state changed.
    struct Settings
    {
        std::optional<double> volume;
        std::optional<bool> shuffle;
        std::optional<LoopStatus> loopStatus;
    };
    Settings settings() const;
    void publishSettings(const Settings &before);
    // Sends a setting's request; `answered` hears whether the player took it.
    void requestSetting(const QStringList &arguments, std::function<void(bool accepted)> answered);
    std::optional<double> reportedVolume() const;
    std::optional<bool> reportedShuffle() const;
    std::optional<LoopStatus> reportedLoopStatus() const;

    PlatformContext m_platform;
    AdapterLocation m_adapter;
    std::optional<MediaSnapshot> m_snapshot;
    std::optional<MediaSnapshot> m_systemSnapshot;
    std::optional<QString> m_error;
    bool m_connected = false;
    bool m_showingPreview = false;
    bool m_onlineArtworkEnabled = true;
    AdapterStream *m_stream = nullptr;
    AdapterCommands *m_commands = nullptr;
    BrowserBridge *m_bridge = nullptr;
    ArtworkBinding *m_artwork = nullptr;
    RequestedSetting<double> m_volume;
    RequestedSetting<bool> m_shuffle;
    RequestedSetting<LoopStatus> m_loopStatus;
};

} // namespace Tavelin
