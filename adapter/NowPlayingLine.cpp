#include "NowPlayingLine.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Tavelin::Adapter {

namespace {

// The position at the stamp: the last reading carried forward (or back) at the play rate.
double positionAt(const MprisPlayerState &player, qint64 stampMs)
{
    double seconds = double(player.positionMicroseconds) / 1e6;
    if (player.isPlaying())
        seconds += double(stampMs - player.positionReadAt) / 1000.0 * player.rate;
    const double duration = double(player.lengthMicroseconds) / 1e6;
    if (duration > 0)
        seconds = std::min(seconds, duration);
    return std::max(0.0, seconds);
}

QJsonObject payload(const MprisPlayerState &player, qint64 nowMs, const std::optional<QByteArray> &artwork)
{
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
    };
    if (!player.artists.isEmpty())
        fields.insert(QStringLiteral("artist"), player.artists.join(QStringLiteral(", ")));
    if (!player.album.isEmpty())
        fields.insert(QStringLiteral("album"), player.album);
    if (player.lengthMicroseconds > 0)
        fields.insert(QStringLiteral("duration"), double(player.lengthMicroseconds) / 1e6);
    if (artwork)
        fields.insert(QStringLiteral("artworkData"), QString::fromLatin1(artwork->toBase64()));
    return fields;
}

} // namespace

QByteArray NowPlayingLine::build(const MprisPlayerState *player, qint64 nowMs, const std::optional<QByteArray> &artwork)
{
    const QJsonObject envelope{
        {QStringLiteral("type"), QStringLiteral("data")},
        {QStringLiteral("diff"), false},
        {QStringLiteral("payload"), player ? payload(*player, nowMs, artwork) : QJsonObject()},
    };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace Tavelin::Adapter
