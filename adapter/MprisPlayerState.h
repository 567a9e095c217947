#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace Tavelin::Adapter {

// What one MPRIS player last reported, with the bookkeeping that decides which player shows.
struct MprisPlayerState
{
    QString busName;
    QString desktopEntry;
    QString title;
    QStringList artists;
    QString album;
    qint64 lengthMicroseconds = 0;
    QString artUrl;
    QString playbackStatus; // "Playing", "Paused" or "Stopped"
    double rate = 1;
    qint64 positionMicroseconds = 0;
    // Wall time (ms since 1970) at which positionMicroseconds was read.
    qint64 positionReadAt = 0;
    // Whether Next and Previous would do anything; players that do not say allow both.
    bool canGoNext = true;
    bool canGoPrevious = true;
    // The track's mpris:trackid, which SetPosition must name.
    QString trackId;
    bool canSeek = false;
    // Absent when the player has no such property. Volume is kept within 0 … 1.
    std::optional<double> volume;
    std::optional<bool> shuffle;
    QString loopStatus; // "None", "Track", "Playlist", or empty when the player has none
    // Order of the last start of playback and of the last pause; 0 for never.
    quint64 playingSince = 0;
    quint64 pausedSince = 0;
    // Order of the user's last choice of this player; it counts as a start of playback.
    quint64 chosenSince = 0;

    bool isPlaying() const { return playbackStatus == QLatin1String("Playing"); }
    bool isPaused() const { return playbackStatus == QLatin1String("Paused"); }
    // Stopped players and players without a title are never shown.
    bool isShowable() const { return !title.isEmpty() && (isPlaying() || isPaused()); }

    // The application id: DesktopEntry, else the bus name without the MPRIS prefix and
    // without an ".instance<pid>" suffix.
    QString bundleIdentifier() const;
    // Takes the properties of org.mpris.MediaPlayer2.Player (all or the changed ones).
    void applyPlayerProperties(const QVariantMap &properties, qint64 readAt);

    // The now-playing player: the one that most recently began playing (or was chosen), still
    // while it is paused, until another begins; when it stops or quits, the one before it.
    // Players never seen playing come after those, the one paused most recently first.
    // Stopped players and players without a title never show.
    static const MprisPlayerState *shown(const QList<const MprisPlayerState *> &players);
};

} // namespace Tavelin::Adapter
