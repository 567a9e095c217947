#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Tavelin {

// Repeat as MPRIS has it: off, the whole playlist, or the one track.
enum class LoopStatus { None, Playlist, Track };

// A player the system follows, as a choice offered to the user.
struct MediaPlayerEntry
{
    QString id; // the player's bus name, which the adapter's "choose" takes
    QString bundle;
    QString title;
    QString artist;
    bool playing = false;

    bool operator==(const MediaPlayerEntry &) const = default;
};

// What is playing, as one sample: `elapsed` was true at `timestamp`.
struct MediaSnapshot
{
    QString title;
    QString artist;
    std::optional<QString> bundle;
    bool playing = false;
    std::optional<QByteArray> artwork;
    double duration = 0;
    double elapsed = 0;
    QDateTime timestamp;
    double rate = 1;
    // Whether the player would act on Next and Previous.
    bool canGoNext = true;
    bool canGoPrevious = true;
    // Beyond those, what the player offers; an absent value means the player has none.
    QString trackId; // the id a position request must name
    bool canSeek = false;
    std::optional<double> volume; // 0 … 1
    std::optional<bool> shuffle;
    std::optional<LoopStatus> loopStatus;
    // Every player that could be shown, this one (`playerId`) among them.
    QString playerId;
    QList<MediaPlayerEntry> players;

    bool operator==(const MediaSnapshot &) const = default;

    // Where playback is at `now`: `elapsed`, plus the time since `timestamp` times the rate
    // while it plays. Never below 0, never past a positive duration, always finite. A timestamp
    // in the future adds nothing. Everything that shows a position reads it here.
    double position(const QDateTime &now) const;
    // A track that can be sought: the player allows it and the length is known.
    bool seekable() const;

    // One line of the now-playing stream (without its terminator) as a snapshot, or nothing
    // when the line is not a JSON object with a non-empty "title". `now` stands in for a
    // missing or unreadable "timestamp".
    static std::optional<MediaSnapshot> parse(QByteArrayView line, const QDateTime &now);

    // An RFC 3339 internet date-time with whole seconds ("2026-01-01T12:00:00Z",
    // "2026-01-01T14:00:00+02:00"); nothing for any other form.
    static std::optional<QDateTime> parseTimestamp(const QString &text);
};

} // namespace Tavelin

Q_DECLARE_METATYPE(Tavelin::MediaSnapshot)
