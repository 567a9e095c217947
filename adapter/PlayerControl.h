#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavelin::Adapter {

// The adapter's requests beyond play/pause, next and previous:
//
//   seek SECONDS [TRACK_ID]   to a position of the track (SetPosition; the player's current
//                             track when no id is given)
//   seek +SECONDS | -SECONDS  forward or back from where it is (Seek)
//   volume 0..1               the player's volume (clamped)
//   shuffle on|off
//   loop none|playlist|track
struct PlayerRequest
{
    enum class Kind { SetPosition, Seek, Volume, Shuffle, Loop };
    Kind kind = Kind::SetPosition;
    qint64 microseconds = 0; // SetPosition, Seek
    QString trackId;         // SetPosition; empty: the current track
    double volume = 0;
    bool shuffle = false;
    QString loopStatus; // "None", "Playlist", "Track"

    // Nothing for anything malformed, NaN or infinite.
    static std::optional<PlayerRequest> parse(const QStringList &arguments);
    // True when the player accepted it.
    bool sendTo(const QDBusConnection &bus, const QString &player) const;
};

} // namespace Tavelin::Adapter
