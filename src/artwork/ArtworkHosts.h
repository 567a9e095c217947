#pragma once

#include <QString>
#include <QUrl>

namespace Tavelin {

class ArtworkTrack;

// The host names of every service the artwork lookup talks to, by role. One value, so the
// network policy, the parsers and the search addresses agree, and tests can point all of
// them at a loopback server.
struct ArtworkHosts
{
    QString iTunes = QStringLiteral("itunes.apple.com");          // search API and store pages
    QString appleMusic = QStringLiteral("music.apple.com");       // album pages
    QString musicBrainz = QStringLiteral("musicbrainz.org");      // web service and release pages
    QString coverArtArchive = QStringLiteral("coverartarchive.org");
    QString internetArchive = QStringLiteral("archive.org");      // and its subdomains
    QString appleArtwork = QStringLiteral("mzstatic.com");        // subdomains only
    int port = -1; // for tests only: the port of every address the lookup builds

    static const ArtworkHosts &standard();

    // The network policy: https, no credentials, a host on the list (compared lower-cased),
    // the default port (or `port` where tests set one).
    bool allows(const QUrl &url) const;

    QUrl musicBrainzSearch(const ArtworkTrack &track) const;
    QUrl appleSearch(const ArtworkTrack &track) const;
    QUrl coverArtFront(const QString &releaseId) const;
    QUrl musicBrainzRelease(const QString &releaseId) const;

private:
    QUrl address(const QString &host, const QString &path, const QString &encodedQuery = {}) const;
};

} // namespace Tavelin
