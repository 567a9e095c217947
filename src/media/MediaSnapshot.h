#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Tavelin {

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

    bool operator==(const MediaSnapshot &) const = default;

    // Where playback is at `now`: `elapsed`, plus the time since `timestamp` times the rate
    // while it plays. Never below 0, never past a positive duration, always finite. A timestamp
    // in the future adds nothing. Everything that shows a position reads it here.
    double position(const QDateTime &now) const;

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
