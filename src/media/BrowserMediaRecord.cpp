/*
 * Parses the browser's JSON record strictly, reads it from a file of bounded size, judges it and
 * turns it into a MediaSnapshot. decode rejects the whole record when a required field is missing
 * or of the wrong type, or when a whole-number field is fractional or out of range. valid() then
 * adds the checks on version, pid, age, running process and title.
 */
#include "media/BrowserMediaRecord.h"

#include "media/StrictBase64.h"
#include "platform/BoundedFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace Tavelin {

namespace {

// A JSON number that is a whole number within the range of T, as a strict decoder reads it.
template<typename T>
std::optional<T> integerField(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2.0 passes as 2, while 2.5, or 3e9 for an int, fails, so a fractional or overflowing number
    // is never cast.
    if (std::trunc(number) != number || number < double(std::numeric_limits<T>::min())
        || number > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(number);
}

} // namespace

QString BrowserMediaRecord::bundleIdentifier()
{
    return QStringLiteral("org.vesperweb.native");
}

std::optional<BrowserMediaRecord> BrowserMediaRecord::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const std::optional<int> version = integerField<int>(object, QLatin1String("version"));
    const std::optional<qint32> pid = integerField<qint32>(object, QLatin1String("pid"));
    const QJsonValue updatedAt = object.value(QLatin1String("updatedAt"));
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue artist = object.value(QLatin1String("artist"));
    const QJsonValue playing = object.value(QLatin1String("playing"));
    const QJsonValue artwork = object.value(QLatin1String("artworkData"));
    if (!version || !pid || !updatedAt.isDouble() || !title.isString() || !artist.isString() || !playing.isBool())
        return std::nullopt;
    // artworkData may be absent or null, leaving the field empty, but any other non-string type
    // rejects the whole record.
    if (!artwork.isString() && !artwork.isNull() && !artwork.isUndefined())
        return std::nullopt;

    BrowserMediaRecord record;
    record.version = *version;
    record.pid = *pid;
    record.updatedAt = updatedAt.toDouble();
    record.title = title.toString();
    record.artist = artist.toString();
    record.playing = playing.toBool();
    if (artwork.isString())
        record.artworkData = artwork.toString();
    return record;
}

std::optional<BrowserMediaRecord> BrowserMediaRecord::readFile(const QString &path)
{
    const BoundedFile::Result read = BoundedFile::read(path, LargestFileSize);
    // Any result of the bounded read other than bytes yields no record, the same as malformed
    // JSON.
    if (const QByteArray *bytes = std::get_if<QByteArray>(&read))
        return decode(*bytes);
    return std::nullopt;
}

QString BrowserMediaRecord::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String("/Tavelin/MediaSources/vesperweb.json");
}

bool BrowserMediaRecord::valid(const QDateTime &now, bool processIsRunning) const
{
    // Age in seconds; it is negative for a record stamped ahead of now. The accepted window runs
    // from EarliestAge up to, but not including, StaleAge.
    const double age = double(now.toMSecsSinceEpoch()) / 1000.0 - updatedAt;
    return version == AcceptedVersion && pid >= 1 && age >= EarliestAge && age < StaleAge && processIsRunning
           && !title.isEmpty();
}

MediaSnapshot BrowserMediaRecord::snapshot() const
{
    MediaSnapshot snapshot;
    snapshot.title = title;
    snapshot.artist = artist;
    snapshot.bundle = bundleIdentifier();
    snapshot.playing = playing;
    if (artworkData)
        snapshot.artwork = decodeStrictBase64(artworkData->toLatin1());
    // Seconds become rounded milliseconds in UTC: updatedAt 1.0006 gives 1000.6, rounded to 1001
    // ms.
    snapshot.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(updatedAt * 1000.0)), Qt::UTC);
    // The rate is only 1 or 0, since the record carries no playback speed.
    snapshot.rate = playing ? 1.0 : 0.0;
    return snapshot;
}

} // namespace Tavelin
