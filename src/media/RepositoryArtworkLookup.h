#pragma once

#include "media/ArtworkLookup.h"

#include <memory>

namespace Tavelin {

class ArtworkRepository;
class Clock;

// The artwork repository behind the media service's lookup seam.
class RepositoryArtworkLookup final : public ArtworkLookup
{
public:
    explicit RepositoryArtworkLookup(std::shared_ptr<ArtworkRepository> repository);

    // The repository in its default cache folder, fetching over HTTPS.
    static std::shared_ptr<ArtworkLookup> createDefault(Clock &clock);

    QCoro::Task<std::optional<ArtworkMatch>> lookup(ArtworkTrack track, CancellationToken token) override;

private:
    std::shared_ptr<ArtworkRepository> m_repository;
};

} // namespace Tavelin
