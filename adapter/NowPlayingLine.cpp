/*
 * Serialises the shown player into one compact JSON line. build wraps payload(), and payload()
 * collects the player's fields. positionAt projects the last position reading to the line's stamp,
 * which is the wall time truncated to whole seconds. playerList lists every showable player in
 * bus-name order. Optional fields such as trackId, volume, artist, duration and artwork are added
 * only when the player has them.
 */
#include "NowPlayingLine.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Tavelin::Adapter {

namespace {

// The position at the stamp: the last reading carried forward (or back) at the play rate.
double positionAt(const MprisPlayerState &player, qint64 stampMs)
{
    double seconds = double(player.positionMicroseconds) / 1e6;
    // Position is a reading taken at positionReadAt and is carried forward only while playing. For
    // example, 10 s read at 1000 ms, stamped at 4000 ms with rate 1, gives 13 s; with rate 2 it
    // gives 16 s. A paused player keeps its read position.
    if (player.isPlaying())
        seconds += double(stampMs - player.positionReadAt) / 1000.0 * player.rate;
    const double duration = double(player.lengthMicroseconds) / 1e6;
    // Clamped to the track length when one is known, and never below 0.
    if (duration > 0)
        seconds = std::min(seconds, duration);
    return std::max(0.0, seconds);
}

// The players that could show, in bus-name order so a list of them keeps its order.
QJsonArray playerList(const QList<const MprisPlayerState *> &players)
{
    QList<const MprisPlayerState *> showable;
    std::copy_if(players.cbegin(), players.cend(), std::back_inserter(showable),
                 [](const MprisPlayerState *player) { return player->isShowable(); });
    // Sorting by bus name keeps the list in the same order from line to line, whatever order the
    // hash gave.
    std::sort(showable.begin(), showable.end(),
              [](const MprisPlayerState *a, const MprisPlayerState *b) { return a->busName < b->busName; });
    QJsonArray list;
    for (const MprisPlayerState *player : std::as_const(showable)) {
        list.append(QJsonObject{{QStringLiteral("id"), player->busName},
                                {QStringLiteral("bundleIdentifier"), player->bundleIdentifier()},
                                {QStringLiteral("title"), player->title},
                                {QStringLiteral("artist"), player->artists.join(QStringLiteral(", "))},
                                {QStringLiteral("playing"), player->isPlaying()}});
    }
    return list;
}

QJsonObject payload(const MprisPlayerState &player, qint64 nowMs, const std::optional<QByteArray> &artwork,
                    const QList<const MprisPlayerState *> &players)
{
    // For example, nowMs 12 345 gives a stamp of 12 000. The stamp can fall before positionReadAt,
    // in which case the position is carried back.
    const qint64 stampMs = nowMs - nowMs % 1000;
    QJsonObject fields{
        {QStringLiteral("title"), player.title},
        {QStringLiteral("bundleIdentifier"), player.bundleIdentifier()},
        {QStringLiteral("playing"), player.isPlaying()},
        {QStringLiteral("elapsedTime"), positionAt(player, stampMs)},
        {QStringLiteral("timestamp"),
         QDateTime::fromMSecsSinceEpoch(stampMs, Qt::UTC).toString(Qt::ISODate)},
        {QStringLiteral("playbackRate"), player.rate},
        {QStringLiteral("canGoNext"), player.canGoNext},
        {QStringLiteral("canGoPrevious"), player.canGoPrevious},
        {QStringLiteral("canSeek"), player.canSeek},
        {QStringLiteral("playerId"), player.busName},
        {QStringLiteral("players"), playerList(players)},
    };
    if (!player.trackId.isEmpty())
        fields.insert(QStringLiteral("trackId"), player.trackId);
    if (player.volume)
        fields.insert(QStringLiteral("volume"), *player.volume);
    if (player.shuffle)
        fields.insert(QStringLiteral("shuffle"), *player.shuffle);
    if (!player.loopStatus.isEmpty())
        fields.insert(QStringLiteral("loopStatus"), player.loopStatus);
    if (!player.artists.isEmpty())
        fields.insert(QStringLiteral("artist"), player.artists.join(QStringLiteral(", ")));
    if (!player.album.isEmpty())
        fields.insert(QStringLiteral("album"), player.album);
    if (player.lengthMicroseconds > 0)
        fields.insert(QStringLiteral("duration"), double(player.lengthMicroseconds) / 1e6);
    // The artwork goes out as base64 text, which needs no escaping inside the JSON.
    if (artwork)
        fields.insert(QStringLiteral("artworkData"), QString::fromLatin1(artwork->toBase64()));
    return fields;
}

} // namespace

QByteArray NowPlayingLine::build(const MprisPlayerState *player, qint64 nowMs, const std::optional<QByteArray> &artwork,
                                 const QList<const MprisPlayerState *> &players)
{
    const QJsonObject envelope{
        {QStringLiteral("type"), QStringLiteral("data")},
        {QStringLiteral("diff"), false},
        {QStringLiteral("payload"), player ? payload(*player, nowMs, artwork, players) : QJsonObject()},
    };
    // Compact output keeps the whole line free of newlines; emitLine adds the terminating one.
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace Tavelin::Adapter
