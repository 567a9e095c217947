/*
 * Turns one JSON line of the now-playing stream into a MediaSnapshot and answers questions about
 * that sample afterwards. Small typed readers return nothing for a missing key or one of the wrong
 * type, so parse can pick its own default for each field. parse accepts either an object wrapped
 * in a "payload" envelope or the bare object, requires a non-empty title, and fills in everything
 * else. Timestamps must match a strict RFC 3339 pattern and are converted to UTC by hand. position
 * and seekable then work from the stored sample: the elapsed time at the timestamp, advanced by
 * the rate while playing, kept between 0 and a positive finite duration.
 */
#include "media/MediaSnapshot.h"

#include "media/StrictBase64.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

double finiteOrZero(double value)
{
    // NaN and both infinities become 0, so the arithmetic in position never carries a non-finite
    // value forward.
    return std::isfinite(value) ? value : 0.0;
}

std::optional<QString> stringField(const QJsonObject &fields, QLatin1String key)
{
    const QJsonValue value = fields.value(key);
    // A missing key counts as absent, and so does a key holding a number, boolean, array or
    // object.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<double> numberField(const QJsonObject &fields, QLatin1String key)
{
    const QJsonValue value = fields.value(key);
    // Every JSON number passes, whole or not; a number written as a string does not.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// The stream wraps the state in an envelope; a bare object is read as the state itself.
QJsonObject fieldObject(const QJsonObject &envelope)
{
    const QJsonValue payload = envelope.value(QLatin1String("payload"));
    // For {"payload":{...}} the inner object is read; a "payload" that is a string or an array is
    // ignored, and the envelope itself is read.
    return payload.isObject() ? payload.toObject() : envelope;
}

std::optional<QString> bundleOf(const QJsonObject &fields)
{
    // Media played by a helper process belongs to the application that owns it.
    if (std::optional<QString> parent = stringField(fields, QLatin1String("parentApplicationBundleIdentifier")))
        return parent;
    // Reached when the parent key is missing or not a string; with neither key present the
    // snapshot has no bundle.
    return stringField(fields, QLatin1String("bundleIdentifier"));
}

double rateOf(const QJsonObject &fields)
{
    const double rate = numberField(fields, QLatin1String("playbackRate")).value_or(1.0);
    // A missing rate means normal speed, 1. NaN and negative rates become 0, so the position
    // stands still. An infinite rate passes here, and position reads it as 0.
    return std::isnan(rate) || rate < 0 ? 0.0 : rate;
}

std::optional<double> volumeOf(const QJsonObject &fields)
{
    const std::optional<double> volume = numberField(fields, QLatin1String("volume"));
    if (!volume || !std::isfinite(*volume))
        return std::nullopt;
    // For example, 1.4 becomes 1.0 and -0.2 becomes 0.0. A non-finite volume means the player has
    // no volume, rather than a clamped one.
    return std::clamp(*volume, 0.0, 1.0);
}

std::optional<LoopStatus> loopStatusOf(const QJsonObject &fields)
{
    const std::optional<QString> status = stringField(fields, QLatin1String("loopStatus"));
    // Matching is exact and case-sensitive. Any other text, or a missing key, leaves the loop
    // status absent, and setLoopStatus then refuses to act.
    if (status == QLatin1String("None"))
        return LoopStatus::None;
    if (status == QLatin1String("Playlist"))
        return LoopStatus::Playlist;
    if (status == QLatin1String("Track"))
        return LoopStatus::Track;
    return std::nullopt;
}

// At most this many players are offered; a longer list is cut.
constexpr qsizetype MostPlayers = 32;

QList<MediaPlayerEntry> playersOf(const QJsonObject &fields)
{
    QList<MediaPlayerEntry> players;
    // A missing "players" key or one that is not an array gives an empty list. Entries that are
    // not objects read as empty objects and are skipped because they have no id.
    const QJsonArray list = fields.value(QLatin1String("players")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject player = value.toObject();
        const std::optional<QString> id = stringField(player, QLatin1String("id"));
        if (!id || id->isEmpty())
            continue;
        // Missing fields of an entry become empty strings and false, so one incomplete entry does
        // not drop the whole list.
        players.append({*id, stringField(player, QLatin1String("bundleIdentifier")).value_or(QString()),
                        stringField(player, QLatin1String("title")).value_or(QString()),
                        stringField(player, QLatin1String("artist")).value_or(QString()),
                        player.value(QLatin1String("playing")).toBool(false)});
        // The count is checked after appending, so the list stops at exactly MostPlayers entries;
        // skipped entries do not count toward it.
        if (players.size() == MostPlayers)
            break;
    }
    return players;
}

} // namespace

std::optional<MediaSnapshot> MediaSnapshot::parse(QByteArrayView line, const QDateTime &now)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    // Malformed JSON, a top-level array and a bare scalar all yield nothing.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject fields = fieldObject(document.object());

    const std::optional<QString> title = stringField(fields, QLatin1String("title"));
    // An empty title is treated like no title at all, so the line yields no snapshot.
    if (!title || title->isEmpty())
        return std::nullopt;

    MediaSnapshot snapshot;
    snapshot.title = *title;
    // The album stands in when there is no artist string; with neither, the artist is empty.
    snapshot.artist = stringField(fields, QLatin1String("artist"))
                          .value_or(stringField(fields, QLatin1String("album")).value_or(QString()));
    snapshot.bundle = bundleOf(fields);
    snapshot.playing = fields.value(QLatin1String("playing")).toBool(false);
    // Artwork that is not strict Base64 leaves the artwork absent but keeps the rest of the line.
    if (const std::optional<QString> artwork = stringField(fields, QLatin1String("artworkData")))
        snapshot.artwork = decodeStrictBase64(artwork->toLatin1());
    // Duration and elapsed are stored as read, even when negative or non-finite; position and
    // seekable apply the bounds.
    snapshot.duration = numberField(fields, QLatin1String("duration")).value_or(0.0);
    snapshot.elapsed = numberField(fields, QLatin1String("elapsedTime")).value_or(0.0);
    const std::optional<QString> timestamp = stringField(fields, QLatin1String("timestamp"));
    // A timestamp in any other form falls back to now, as if the sample had been taken when it
    // arrived.
    snapshot.timestamp = (timestamp ? parseTimestamp(*timestamp) : std::nullopt).value_or(now);
    snapshot.rate = rateOf(fields);
    // Beyond the stream's usual fields: what the player allows. Unsaid means allowed.
    snapshot.canGoNext = fields.value(QLatin1String("canGoNext")).toBool(true);
    snapshot.canGoPrevious = fields.value(QLatin1String("canGoPrevious")).toBool(true);
    // Unsaid, these are not offered: a player must say it can seek or has a volume.
    snapshot.trackId = stringField(fields, QLatin1String("trackId")).value_or(QString());
    snapshot.canSeek = fields.value(QLatin1String("canSeek")).toBool(false);
    snapshot.volume = volumeOf(fields);
    // Only a real boolean sets shuffle. Otherwise it stays absent, and setShuffle then refuses to
    // act.
    if (const QJsonValue shuffle = fields.value(QLatin1String("shuffle")); shuffle.isBool())
        snapshot.shuffle = shuffle.toBool();
    snapshot.loopStatus = loopStatusOf(fields);
    snapshot.playerId = stringField(fields, QLatin1String("playerId")).value_or(QString());
    snapshot.players = playersOf(fields);
    return snapshot;
}

std::optional<QDateTime> MediaSnapshot::parseTimestamp(const QString &text)
{
    // The pattern is built once and shared by every call. Group 7 is the literal Z; groups 8 to 10
    // are the sign, hours and minutes of a numeric offset.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };

    // QDate and QTime check their ranges: "2026-02-30", hour 24 or second 60 produce an invalid
    // value, which is refused below.
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // With Z the offset groups are empty and the offset is 0.
    const int offsetHours = match.hasCaptured(7) ? 0 : number(9);
    const int offsetMinutes = match.hasCaptured(7) ? 0 : number(10);
    if (!date.isValid() || !time.isValid() || offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // For example, "2026-01-01T14:00:00+02:00" gives an offset of 7200 s; reading 14:00 as UTC and
    // subtracting 7200 s gives 12:00 UTC.
    const int sign = match.capturedView(8) == QLatin1String("-") ? -1 : 1;
    const int offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    // Any offset the format can write is converted exactly: a time zone object would take
    // only the ±14:00 that real zones use and quietly read the rest as UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

bool MediaSnapshot::seekable() const
{
    // Seeking needs both the player's permission and a finite positive length, because seek clamps
    // its target to the duration.
    return canSeek && duration > 0 && std::isfinite(duration);
}

double MediaSnapshot::position(const QDateTime &now) const
{
    // Example: elapsed 30, playing at rate 2, timestamp 5 s before now: 30 + 5 × 2 = 40, which a
    // 35-second duration then caps at 35.
    double seconds = finiteOrZero(elapsed);
    if (playing && timestamp.isValid() && now.isValid()) {
        // When the timestamp is after now the gap is negative; it is floored to 0, so clock skew
        // never moves the position back.
        const double since = std::max(0.0, timestamp.msecsTo(now) / 1000.0);
        seconds += since * std::max(0.0, finiteOrZero(rate));
    }
    // This catches a sum that overflowed and any negative elapsed time. A duration of 0 or a
    // non-finite one applies no cap.
    seconds = std::max(0.0, finiteOrZero(seconds));
    if (duration > 0 && std::isfinite(duration))
        seconds = std::min(seconds, duration);
    return seconds;
}

} // namespace Tavelin
