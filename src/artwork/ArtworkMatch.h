#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Tavelin {

// Artwork found for a track: a JPEG of at most 600 pixels a side and where it came from.
struct ArtworkMatch
{
    QByteArray data;
    QUrl albumURL;
    QString provider; // "MusicBrainz" or "Apple Music"

    friend bool operator==(const ArtworkMatch &, const ArtworkMatch &) = default;
};

} // namespace Tavelin
