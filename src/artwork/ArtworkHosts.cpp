/*
 * Holds the host allow-list policy and builds the search, cover and release addresses. Every
 * address goes through address(), which fixes the scheme to https and applies the test port. For
 * lower-case host names, the URLs it builds therefore pass allows() for the same value. Query
 * strings are assembled here from name/value pairs, each value percent-encoded.
 */
#include "artwork/ArtworkHosts.h"

#include "artwork/ArtworkTrack.h"

#include <QStringList>

namespace Tavelin {

namespace {

constexpr int DefaultPort = 443;

// Needs a dot right before the suffix and at least one label in front: "a.mzstatic.com" passes,
// while "mzstatic.com" and "xmzstatic.com" do not.
bool isSubdomainOf(const QString &host, const QString &domain)
{
    return host.size() > domain.size() && host.endsWith(domain) && host.at(host.size() - domain.size() - 1) == u'.';
}

// MusicBrainz query syntax: backslashes and double quotes escaped, then quoted.
QString quoted(QString text)
{
    text.replace(u'\\', QLatin1String("\\\\"));
    text.replace(u'"', QLatin1String("\\\""));
    return u'"' + text + u'"';
}

QString encodedQuery(const QList<std::pair<QLatin1String, QString>> &items)
{
    QStringList parts;
    for (const auto &[name, value] : items)
        parts.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return parts.join(u'&');
}

} // namespace

const ArtworkHosts &ArtworkHosts::standard()
{
    // Built once, with the member defaults, on the first call.
    static const ArtworkHosts hosts;
    return hosts;
}

bool ArtworkHosts::allows(const QUrl &url) const
{
    if (url.scheme() != QLatin1String("https") || !url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    // The catalogs serve on the standard HTTPS port; another port is another service.
    if (url.port(DefaultPort) != (port == -1 ? DefaultPort : port))
        return false;
    // Only the URL's host is lower-cased; the list values are compared as stored.
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    return host == iTunes || host == appleMusic || host == musicBrainz || host == coverArtArchive
        || host == internetArchive || isSubdomainOf(host, internetArchive) || isSubdomainOf(host, appleArtwork);
}

QUrl ArtworkHosts::musicBrainzSearch(const ArtworkTrack &track) const
{
    // Example: title Song and artist Band give recording:"Song" AND artist:"Band"; with no artist,
    // only the recording clause is sent.
    QString query = QLatin1String("recording:") + quoted(track.title());
    if (!track.artist().isEmpty())
        query += QLatin1String(" AND artist:") + quoted(track.artist());
    return address(musicBrainz, QStringLiteral("/ws/2/recording/"),
                   encodedQuery({{QLatin1String("query"), query},
                                 {QLatin1String("fmt"), QStringLiteral("json")},
                                 {QLatin1String("limit"), QStringLiteral("12")}}));
}

QUrl ArtworkHosts::appleSearch(const ArtworkTrack &track) const
{
    return address(iTunes, QStringLiteral("/search"),
                   encodedQuery({{QLatin1String("term"), track.artist() + u' ' + track.title()},
                                 {QLatin1String("media"), QStringLiteral("music")},
                                 {QLatin1String("entity"), QStringLiteral("song")},
                                 {QLatin1String("limit"), QStringLiteral("12")}}));
}

QUrl ArtworkHosts::coverArtFront(const QString &releaseId) const
{
    return address(coverArtArchive, QLatin1String("/release/") + releaseId + QLatin1String("/front-500"));
}

QUrl ArtworkHosts::musicBrainzRelease(const QString &releaseId) const
{
    return address(musicBrainz, QLatin1String("/release/") + releaseId);
}

QUrl ArtworkHosts::address(const QString &host, const QString &path, const QString &query) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    // A port of -1 leaves the URL without one.
    url.setPort(port);
    url.setPath(path);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace Tavelin
