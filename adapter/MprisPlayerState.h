#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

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
    // Order of the last start of playback and of the last pause; 0 for never.
    quint64 playingSince = 0;
    quint64 pausedSince = 0;

    bool isPlaying() const { return playbackStatus == QLatin1String("Playing"); }
    bool isPaused() const { return playbackStatus == QLatin1String("Paused"); }

    // The application id: DesktopEntry, else the bus name without the MPRIS prefix and
    // without an ".instance<pid>" suffix.
    QString bundleIdentifier() const;
    // Takes the properties of org.mpris.MediaPlayer2.Player (all or the changed ones).
    void applyPlayerProperties(const QVariantMap &properties, qint64 readAt);

    // The now-playing player: the one that most recently began playing, still while it is
    // paused, until another begins; when it stops or quits, the one that began before it.
    // Players never seen playing come after those, the one paused most recently first.
    // Stopped players and players without a title never show.
    static const MprisPlayerState *shown(const QList<const MprisPlayerState *> &players);
};

} // namespace Tavelin::Adapter
