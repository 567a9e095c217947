#pragma once

#include "artwork/ArtworkMatch.h"
#include "artwork/ArtworkTrack.h"
#include "artwork/Cancellation.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace Tavelin {

// Finds online artwork for a track; the media service's view of the artwork repository.
class ArtworkLookup
{
public:
    virtual ~ArtworkLookup() = default;
    // The match, or nothing when none was found, the lookup failed or it was cancelled.
    virtual QCoro::Task<std::optional<ArtworkMatch>> lookup(ArtworkTrack track, CancellationToken token) = 0;
};

} // namespace Tavelin
