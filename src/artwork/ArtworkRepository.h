#pragma once

#include "artwork/ArtworkMatch.h"
#include "artwork/ArtworkTrack.h"
#include "artwork/Cancellation.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace Tavelin {

class ArtworkFetching;
class Clock;
struct ArtworkHosts;

// Answers "which cover goes with this track?" from memory, from the disk cache, or from
// MusicBrainz and then iTunes, paced so the catalogs are asked politely. Hits are kept
// for 30 days, misses for an hour (three minutes when no catalog answered).
class ArtworkRepository
{
public:
    // directory: the disk cache folder (created on the first save; empty for none). The fetcher is shared
    // with any lookups still running; the clock must outlive the repository's lookups.
    ArtworkRepository(const QString &directory, std::shared_ptr<ArtworkFetching> network, Clock &clock);
    ~ArtworkRepository();

    ArtworkRepository(const ArtworkRepository &) = delete;
    ArtworkRepository &operator=(const ArtworkRepository &) = delete;

    // The match for the track, or nothing (no artwork, or cancelled). A cancelled lookup
    // saves nothing; the caller tells a cancellation from a miss by its token. Lookups may
    // overlap and outlive the repository object safely.
    QCoro::Task<std::optional<ArtworkMatch>> lookup(ArtworkTrack track, CancellationToken token = {});

    // $XDG_CACHE_HOME/org.tavelin.app/Artwork; empty (no disk cache) when there is no cache location.
    static QString defaultDirectory();

    QString directory() const;
    // The hosts the searches go to and the parsers accept; the standard ones unless changed.
    void setHosts(const ArtworkHosts &hosts);

    struct State; // shared with the lookups in flight

private:
    std::shared_ptr<State> m_state;
};

} // namespace Tavelin
