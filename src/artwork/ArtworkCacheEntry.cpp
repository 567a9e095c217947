#include "artwork/ArtworkCacheEntry.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double LargestExpirySeconds = 1e11;

// Cache files count time from the start of 2001, as the format was first written.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

std::optional<ArtworkMatch> decodedMatch(const QJsonObject &object)
{
    const QJsonValue data = object.value(QLatin1String("data"));
    const QJsonValue album = object.value(QLatin1String("albumURL"));
    const QJsonValue provider = object.value(QLatin1String("provider"));
    if (!data.isString() || !album.isString() || !provider.isString())
        return std::nullopt;
    // Decoded into a buffer of its own: decoding in place would keep the text's buffer, over
    // two and a half times the image, for as long as the memory cache holds the entry.
    const QByteArray base64 = data.toString().toLatin1();
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    const QUrl albumURL(album.toString(), QUrl::StrictMode);
    if (!bytes || !albumURL.isValid())
        return std::nullopt;
    return ArtworkMatch{*bytes, albumURL, provider.toString()};
}

} // namespace

QByteArray ArtworkCacheEntry::encoded() const
{
    QJsonObject object;
    object.insert(QLatin1String("expires"), double(referenceDate().msecsTo(expires)) / 1000.0);
    if (match) {
        object.insert(QLatin1String("match"),
                      QJsonObject{{QLatin1String("data"), QString::fromLatin1(match->data.toBase64())},
                                  {QLatin1String("albumURL"), match->albumURL.toString(QUrl::FullyEncoded)},
                                  {QLatin1String("provider"), match->provider}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ArtworkCacheEntry> ArtworkCacheEntry::decoded(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue expires = object.value(QLatin1String("expires"));
    // A time that no date can hold (beyond some 3000 years either way) is not a cache entry.
    if (!expires.isDouble() || !(std::abs(expires.toDouble()) <= LargestExpirySeconds))
        return std::nullopt;
    ArtworkCacheEntry entry{std::nullopt, referenceDate().addMSecs(qRound64(expires.toDouble() * 1000.0))};
    const QJsonValue match = object.value(QLatin1String("match"));
    if (match.isUndefined() || match.isNull())
        return entry;
    if (!match.isObject())
        return std::nullopt;
    entry.match = decodedMatch(match.toObject());
    if (!entry.match)
        return std::nullopt;
    return entry;
}

} // namespace Tavelin
