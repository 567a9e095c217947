/*
 * Turns catalog search bodies into ranked cover candidates. appleCandidates reads the "results" of
 * an Apple search and brainzCandidates the "recordings" of a MusicBrainz one. Both give nothing
 * for a body that is not JSON. They give an empty list when the track has no artist and the
 * accepted hits do not name exactly one artist. Otherwise they give the hits ArtworkTrack::score
 * accepts, best score first. Apple hits need image and album addresses on the allowed hosts;
 * MusicBrainz hits yield one candidate per new, non-bootleg release, with small bonuses for
 * official and album releases.
 */
#include "artwork/ArtworkCatalog.h"

#include "artwork/ArtworkTrack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>

namespace Tavelin {

namespace {

// Lower-case words looked for in a recording's disambiguation; see disambiguationExcludes.
const std::array<QLatin1String, 4> disambiguationWords = {
    QLatin1String("live"), QLatin1String("acoustic"), QLatin1String("remix"), QLatin1String("karaoke")};

// The top-level object of a JSON body; an empty object when the top level is something
// else; nothing when the body is not JSON at all.
std::optional<QJsonObject> parsedObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.object();
}

// A JSON array whose every element is an object; anything else is an empty list.
QList<QJsonObject> objectList(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    objects.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One non-object element empties the whole list, not just itself.
        if (!element.isObject())
            return {};
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<QString> stringValue(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString stringOrEmpty(const QJsonObject &object, QLatin1String key)
{
    return stringValue(object, key).value_or(QString());
}

std::optional<QUrl> parsedUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // StrictMode rejects text with characters not allowed in an address; empty text always gives
    // nothing.
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

// The host as written in the address, before QUrl lower-cases it: the Apple host tests
// compare the catalog's text exactly.
QString writtenHost(const QString &urlText)
{
    static const QRegularExpression authority(QStringLiteral(R"(^[A-Za-z][A-Za-z0-9+.\-]*://(?:[^/?#@]*@)?([^/?#:]*))"));
    const QRegularExpressionMatch match = authority.match(urlText);
    return match.hasMatch() ? match.captured(1) : QString();
}

// "…/100x100bb.jpg" or "…/100x100bb-60.png" asks for the 600-pixel rendition instead.
QString largeAppleArtwork(const QString &artworkText)
{
    static const QRegularExpression sizeSuffix(QStringLiteral(R"(/\d+x\d+bb(?:-[^/]*)?\.(jpg|png)$)"));
    QString text = artworkText;
    // Text without that suffix is returned unchanged. The capture keeps the extension, so
    // "/100x100bb-60.png" becomes "/600x600bb.png".
    text.replace(sizeSuffix, QStringLiteral("/600x600bb.\\1"));
    return text;
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The standard 8-4-4-4-12 form, without braces.
bool isUuid(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Hyphens sit at positions 8, 13, 18 and 23; every other character is a hex digit of
        // either case.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!isHexDigit(c.unicode())) {
            return false;
        }
    }
    return true;
}

void sortBestFirst(QList<ArtworkCandidate> &candidates)
{
    // Stable, so equal scores keep the catalog's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ArtworkCandidate &a, const ArtworkCandidate &b) { return a.score > b.score; });
}

// A title-only search is trusted only when every accepted hit names the same artist.
bool agreeOnOneArtist(const QStringList &artists)
{
    QSet<QString> distinct;
    for (const QString &artist : artists)
        distinct.insert(ArtworkTrack::normalized(artist));
    // An empty list also fails: no accepted hit means no agreement.
    return distinct.size() == 1;
}

// The artists named by the hits the track's score accepts (hits without one name none).
QStringList acceptedAppleArtists(const QList<QJsonObject> &results, const ArtworkTrack &track)
{
    QStringList artists;
    for (const QJsonObject &result : results) {
        const std::optional<QString> artist = stringValue(result, QLatin1String("artistName"));
        // score returns an engaged optional for an accepted hit, so a score of 0 still accepts.
        if (artist && track.score(stringOrEmpty(result, QLatin1String("trackName")), *artist))
            artists.append(*artist);
    }
    return artists;
}

std::optional<ArtworkCandidate> appleCandidate(const QJsonObject &result, const ArtworkTrack &track,
                                               const ArtworkHosts &hosts)
{
    const std::optional<QString> title = stringValue(result, QLatin1String("trackName"));
    const std::optional<QString> artist = stringValue(result, QLatin1String("artistName"));
    if (!title || !artist)
        return std::nullopt;
    const std::optional<double> score = track.score(*title, *artist);
    if (!score)
        return std::nullopt;

    const QString artworkText = stringOrEmpty(result, QLatin1String("artworkUrl100"));
    const std::optional<QUrl> artwork = parsedUrl(artworkText);
    // The parsed address must pass the host policy, and the host as written must end with the
    // Apple artwork host, compared case-sensitively.
    if (!artwork || !hosts.allows(*artwork) || !writtenHost(artworkText).endsWith(hosts.appleArtwork))
        return std::nullopt;

    // trackViewUrl is used only when collectionViewUrl is missing or not a string.
    const QString albumText = stringValue(result, QLatin1String("collectionViewUrl"))
                                  .value_or(stringOrEmpty(result, QLatin1String("trackViewUrl")));
    // The link is shown and opened: the same policy as any address the lookup fetches.
    const std::optional<QUrl> album = parsedUrl(albumText);
    const QString albumHost = writtenHost(albumText);
    // The album host must be exactly the Apple Music or iTunes host.
    if (!album || !hosts.allows(*album) || albumHost.isEmpty()
        || (albumHost != hosts.appleMusic && albumHost != hosts.iTunes))
        return std::nullopt;

    // If the 600-pixel address fails to parse, the original artwork address is used.
    const QUrl image = parsedUrl(largeAppleArtwork(artworkText)).value_or(*artwork);
    return ArtworkCandidate{image, *album, ArtworkCatalog::appleProvider, *score};
}

// The names of a recording's credits joined by single spaces, whatever the join phrases.
QString creditedArtist(const QJsonObject &recording)
{
    QStringList names;
    // Each credit gives its artist's name, or its own name when the artist has none. For example,
    // credits A (join " feat. ") and B give "A B".
    for (const QJsonObject &credit : objectList(recording.value(QLatin1String("artist-credit")))) {
        const QJsonObject artist = credit.value(QLatin1String("artist")).toObject();
        if (std::optional<QString> name = stringValue(artist, QLatin1String("name")))
            names.append(*name);
        else if (std::optional<QString> ownName = stringValue(credit, QLatin1String("name")))
            names.append(*ownName);
    }
    return names.join(u' ');
}

QStringList acceptedBrainzArtists(const QList<QJsonObject> &recordings, const ArtworkTrack &track)
{
    QStringList artists;
    for (const QJsonObject &recording : recordings) {
        // Scored by title alone, with an empty artist, unlike the candidate pass, which scores
        // against creditedArtist.
        if (track.score(stringOrEmpty(recording, QLatin1String("title")), QString()))
            artists.append(creditedArtist(recording));
    }
    return artists;
}

bool disambiguationExcludes(const QJsonObject &recording, const ArtworkTrack &track)
{
    const QString disambiguation = stringOrEmpty(recording, QLatin1String("disambiguation")).toLower();
    const QString title = track.title().toLower();
    // Example: disambiguation "Live, 1994" excludes a track titled "Song" but not one titled "Song
    // (Live)"; both sides are compared lower-cased.
    return std::any_of(disambiguationWords.begin(), disambiguationWords.end(), [&](QLatin1String word) {
        return disambiguation.contains(word) && !title.contains(word);
    });
}

void appendBrainzCandidates(const QJsonObject &recording, double score, const ArtworkHosts &hosts,
                            QSet<QString> &usedReleases, QList<ArtworkCandidate> &candidates)
{
    for (const QJsonObject &release : objectList(recording.value(QLatin1String("releases")))) {
        const QString id = stringOrEmpty(release, QLatin1String("id"));
        // Only ids in the 36-character form are used, each at most once across all recordings.
        if (!isUuid(id) || usedReleases.contains(id))
            continue;
        // Recorded before the status test: a bootleg listed first blocks its id for later recordings.
        usedReleases.insert(id);
        const QString status = stringOrEmpty(release, QLatin1String("status"));
        if (status == QLatin1String("Bootleg"))
            continue;
        // Example: score 0.9 for an official album release gives 0.9 + 0.02 + 0.03 = 0.95; any
        // other status and type leave it at 0.9.
        const double officialBonus = status == QLatin1String("Official") ? 0.03 : 0.0;
        const QJsonObject group = release.value(QLatin1String("release-group")).toObject();
        const double albumBonus = stringOrEmpty(group, QLatin1String("primary-type")) == QLatin1String("Album") ? 0.02 : 0.0;
        candidates.append({hosts.coverArtFront(id), hosts.musicBrainzRelease(id), ArtworkCatalog::brainzProvider,
                           officialBonus + (albumBonus + score)});
    }
}

} // namespace

std::optional<QList<ArtworkCandidate>> ArtworkCatalog::appleCandidates(const QByteArray &body, const ArtworkTrack &track,
                                                                       const ArtworkHosts &hosts)
{
    const std::optional<QJsonObject> top = parsedObject(body);
    if (!top)
        return std::nullopt;
    const QList<QJsonObject> results = objectList(top->value(QLatin1String("results")));

    // An empty artist makes the search title-only. Disagreement gives an empty list, which differs
    // from nothing (a body that is not JSON).
    if (track.artist().isEmpty() && !agreeOnOneArtist(acceptedAppleArtists(results, track)))
        return QList<ArtworkCandidate>();

    QList<ArtworkCandidate> candidates;
    for (const QJsonObject &result : results) {
        if (std::optional<ArtworkCandidate> candidate = appleCandidate(result, track, hosts))
            candidates.append(*candidate);
    }
    sortBestFirst(candidates);
    return candidates;
}

std::optional<QList<ArtworkCandidate>> ArtworkCatalog::brainzCandidates(const QByteArray &body, const ArtworkTrack &track,
                                                                        const ArtworkHosts &hosts)
{
    const std::optional<QJsonObject> top = parsedObject(body);
    if (!top)
        return std::nullopt;
    const QList<QJsonObject> recordings = objectList(top->value(QLatin1String("recordings")));

    // The same gate as for Apple, with artists taken from the credits of recordings whose title
    // alone is accepted.
    if (track.artist().isEmpty() && !agreeOnOneArtist(acceptedBrainzArtists(recordings, track)))
        return QList<ArtworkCandidate>();

    // Shared across recordings, so a release listed under several recordings yields one candidate,
    // for the first recording that reaches it.
    QSet<QString> usedReleases;
    QList<ArtworkCandidate> candidates;
    for (const QJsonObject &recording : recordings) {
        const std::optional<QString> title = stringValue(recording, QLatin1String("title"));
        // A recording without a string title gives no candidates.
        if (!title)
            continue;
        const std::optional<double> score = track.score(*title, creditedArtist(recording));
        // Rejected when the score fails against the credited artist, or when a disambiguation word
        // is not in the track's title.
        if (!score || disambiguationExcludes(recording, track))
            continue;
        appendBrainzCandidates(recording, *score, hosts, usedReleases, candidates);
    }
    sortBestFirst(candidates);
    return candidates;
}

} // namespace Tavelin
