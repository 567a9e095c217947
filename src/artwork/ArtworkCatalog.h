#pragma once

#include "artwork/ArtworkCandidate.h"
#include "artwork/ArtworkHosts.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Tavelin {

class ArtworkTrack;

// Turns catalog search responses into cover candidates for one track, best first.
// Pure functions of the body and the track: nothing when the body is not JSON, an empty
// list when it is JSON of another shape.
class ArtworkCatalog
{
public:
    static inline const QString appleProvider = QStringLiteral("Apple Music");
    static inline const QString brainzProvider = QStringLiteral("MusicBrainz");

    // An iTunes Search API song search.
    static std::optional<QList<ArtworkCandidate>> appleCandidates(const QByteArray &body, const ArtworkTrack &track,
                                                                  const ArtworkHosts &hosts = ArtworkHosts::standard());
    // A MusicBrainz recording search; images come from the Cover Art Archive.
    static std::optional<QList<ArtworkCandidate>> brainzCandidates(const QByteArray &body, const ArtworkTrack &track,
                                                                   const ArtworkHosts &hosts = ArtworkHosts::standard());
};

} // namespace Tavelin
