/*
 * Puts an ArtworkRepository behind the ArtworkLookup interface by forwarding each lookup to it.
 * createDefault builds one over the repository's default folder, with an ArtworkHTTP fetcher; both
 * share the given clock.
 */
#include "media/RepositoryArtworkLookup.h"

#include "artwork/ArtworkHTTP.h"
#include "artwork/ArtworkRepository.h"

namespace Tavelin {

RepositoryArtworkLookup::RepositoryArtworkLookup(std::shared_ptr<ArtworkRepository> repository)
    : m_repository(std::move(repository))
{
}

std::shared_ptr<ArtworkLookup> RepositoryArtworkLookup::createDefault(Clock &clock)
{
    auto repository = std::make_shared<ArtworkRepository>(ArtworkRepository::defaultDirectory(),
                                                          std::make_shared<ArtworkHTTP>(clock), clock);
    return std::make_shared<RepositoryArtworkLookup>(std::move(repository));
}

QCoro::Task<std::optional<ArtworkMatch>> RepositoryArtworkLookup::lookup(ArtworkTrack track, CancellationToken token)
{
    // The repository may go away while a lookup runs; the lookup keeps it alive.
    std::shared_ptr<ArtworkRepository> repository = m_repository;
    // The local shared pointer lives in the coroutine frame, so the repository outlives the
    // awaited lookup.
    co_return co_await repository->lookup(std::move(track), std::move(token));
}

} // namespace Tavelin
