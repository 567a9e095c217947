#pragma once

#include <QString>
#include <QUrl>

namespace Tavelin {

// One cover image a catalog offers for a track, with how well the hit matched.
struct ArtworkCandidate
{
    QUrl imageURL;
    QUrl albumURL;
    QString provider; // "Apple Music" or "MusicBrainz"
    double score = 0;

    friend bool operator==(const ArtworkCandidate &, const ArtworkCandidate &) = default;
};

} // namespace Tavelin
