/*
 * Looks up cover art for a track: first the in-memory map, then the cache folder, then the
 * catalogs in a fixed order, MusicBrainz before Apple. For each provider whose search answers, at
 * most two candidate images are downloaded and normalized. The first usable image is saved as a
 * hit. When the last provider also comes up empty, a miss is saved, with a lifetime that depends
 * on whether any search answered. Searches are spaced through time slots reserved on the clock's
 * uptime, and all mutable state lives in a shared State that a lookup in flight keeps alive.
 */
#include "artwork/ArtworkRepository.h"

#include "artwork/ArtworkCacheFolder.h"
#include "artwork/ArtworkCatalog.h"
#include "artwork/ArtworkFetching.h"
#include "artwork/ArtworkHosts.h"
#include "artwork/ArtworkImage.h"
#include "platform/Clock.h"

#include <QHash>
#include <QStandardPaths>

#include <limits>

namespace Tavelin {

namespace {

// Seconds between any two searches, and between two iTunes searches; the byte limits below apply
// to one search body and one image.
constexpr double searchSpacing = 1.2;
constexpr double appleSearchSpacing = 3.2;
constexpr qint64 searchLimit = 1'000'000;
constexpr qint64 imageLimit = 3'000'000;
constexpr qsizetype candidatesPerProvider = 2;
// Lifetimes in seconds: a hit lasts 30 days, a miss one hour, and a miss where no search answered
// three minutes.
constexpr qint64 hitLifetime = 2'592'000;
constexpr qint64 missLifetime = 3600;
constexpr qint64 unansweredMissLifetime = 180;
// How many entries the memory map may hold before it is reset.
constexpr qsizetype memoryBound = 200;

enum class Provider { MusicBrainz, Apple };
// The search order; its last entry decides when a miss is saved.
constexpr Provider providerOrder[] = {Provider::MusicBrainz, Provider::Apple};

} // namespace

struct ArtworkRepository::State
{
    State(QString directory, std::shared_ptr<ArtworkFetching> network, Clock &clock)
        : cache(std::move(directory))
        , network(std::move(network))
        , clock(clock)
    {
    }

    ArtworkCacheFolder cache;
    std::shared_ptr<ArtworkFetching> network;
    Clock &clock;
    ArtworkHosts hosts = ArtworkHosts::standard();
    // Keyed by the track's memory key; entries here may already be expired.
    QHash<QString, ArtworkCacheEntry> memory;
    // Earliest monotonic start of the next search (any provider / iTunes only).
    double nextRequest = -std::numeric_limits<double>::infinity();
    double nextAppleRequest = -std::numeric_limits<double>::infinity();

    std::optional<ArtworkCacheEntry> cached(const ArtworkTrack &track);
    void save(const ArtworkTrack &track, const std::optional<ArtworkMatch> &match, qint64 lifetime);
    double reserveSlot(Provider provider);
    QUrl searchURL(Provider provider, const ArtworkTrack &track) const;
    std::optional<QList<ArtworkCandidate>> parse(Provider provider, const QByteArray &body, const ArtworkTrack &track) const;

    // The network part of a lookup. Takes the state by shared pointer so that a lookup in
    // flight may outlive the repository object.
    static QCoro::Task<std::optional<ArtworkMatch>> searchCatalogs(std::shared_ptr<State> self, ArtworkTrack track,
                                                                   CancellationToken token);
    static QCoro::Task<std::optional<ArtworkMatch>> firstUsableImage(std::shared_ptr<State> self,
                                                                     QList<ArtworkCandidate> candidates,
                                                                     CancellationToken token);
};

std::optional<ArtworkCacheEntry> ArtworkRepository::State::cached(const ArtworkTrack &track)
{
    const QString key = track.memoryKey();
    const QDateTime now = clock.now();
    const auto remembered = memory.constFind(key);
    // An expired memory entry falls through to the disk cache instead of counting as a miss.
    if (remembered != memory.constEnd() && remembered->expires > now)
        return *remembered;
    // An expired entry stays where it is until a save replaces it.
    std::optional<ArtworkCacheEntry> stored = cache.read(track.cacheName());
    if (!stored || !(stored->expires > clock.now()))
        return std::nullopt;
    // A cache file is outside input too: its album link must pass the policy the catalogs'
    // links passed before they were cached.
    if (stored->match && !hosts.allows(stored->match->albumURL))
        return std::nullopt;
    // A valid disk entry is copied into memory, so the next lookup skips the file.
    memory.insert(key, *stored);
    return stored;
}

void ArtworkRepository::State::save(const ArtworkTrack &track, const std::optional<ArtworkMatch> &match, qint64 lifetime)
{
    // The expiry is the current wall-clock time plus the lifetime in seconds.
    const ArtworkCacheEntry entry{match, clock.now().addSecs(lifetime)};
    const QString key = track.memoryKey();
    memory.insert(key, entry);
    // Reset, not evicted one by one: the cache stays bounded without bookkeeping.
    if (memory.size() > memoryBound)
        memory = {{key, entry}};
    cache.write(track.cacheName(), entry);
}

// Slots are reserved before anyone waits, so concurrent lookups queue up behind each other.
double ArtworkRepository::State::reserveSlot(Provider provider)
{
    // Example: at uptime 10 with no earlier search, MusicBrainz gets 10 and moves nextRequest to
    // 11.2. Apple then starts at 11.2, moving nextRequest to 12.4 and nextAppleRequest to 14.4, so
    // the next Apple search waits until 14.4.
    double start = std::max(clock.uptime(), nextRequest);
    if (provider == Provider::Apple)
        start = std::max(start, nextAppleRequest);
    nextRequest = start + searchSpacing;
    if (provider == Provider::Apple)
        nextAppleRequest = start + appleSearchSpacing;
    return start;
}

QUrl ArtworkRepository::State::searchURL(Provider provider, const ArtworkTrack &track) const
{
    return provider == Provider::MusicBrainz ? hosts.musicBrainzSearch(track) : hosts.appleSearch(track);
}

std::optional<QList<ArtworkCandidate>> ArtworkRepository::State::parse(Provider provider, const QByteArray &body,
                                                                       const ArtworkTrack &track) const
{
    return provider == Provider::MusicBrainz ? ArtworkCatalog::brainzCandidates(body, track, hosts)
                                             : ArtworkCatalog::appleCandidates(body, track, hosts);
}

ArtworkRepository::ArtworkRepository(const QString &directory, std::shared_ptr<ArtworkFetching> network, Clock &clock)
    : m_state(std::make_shared<State>(directory, std::move(network), clock))
{
}

ArtworkRepository::~ArtworkRepository() = default;

QString ArtworkRepository::defaultDirectory()
{
    // Without a cache location there is no disk cache at all, never one at the file system root.
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return caches.isEmpty() ? QString() : caches + QLatin1String("/org.tavelin.app/Artwork");
}

QString ArtworkRepository::directory() const
{
    return m_state->cache.directory();
}

void ArtworkRepository::setHosts(const ArtworkHosts &hosts)
{
    // Applies from then on to searches, parsing and the policy check on cached album links,
    // including lookups already in flight, since they share this State.
    m_state->hosts = hosts;
}

QCoro::Task<std::optional<ArtworkMatch>> ArtworkRepository::lookup(ArtworkTrack track, CancellationToken token)
{
    // Both a cached hit and a cached miss end here; a cached miss returns nullopt without any
    // search.
    if (std::optional<ArtworkCacheEntry> entry = m_state->cached(track))
        co_return entry->match;
    co_return co_await State::searchCatalogs(m_state, std::move(track), std::move(token));
}

QCoro::Task<std::optional<ArtworkMatch>> ArtworkRepository::State::firstUsableImage(std::shared_ptr<State> state,
                                                                                   QList<ArtworkCandidate> candidates,
                                                                                   CancellationToken token)
{
    // Only the first two candidates, in the parser's order, are tried.
    candidates = candidates.mid(0, candidatesPerProvider);
    for (const ArtworkCandidate &candidate : std::as_const(candidates)) {
        if (token.isCancelled())
            co_return std::nullopt;
        const ArtworkFetchResult image = co_await state->network->data(candidate.imageURL, imageLimit, token);
        // A failed or cancelled download moves on to the next candidate; after a cancellation, the
        // check at the top of the loop ends it, or the loop simply runs out after the last
        // candidate.
        if (token.isCancelled() || !image.ok())
            continue;
        // Bytes that are too large, too small or undecodable yield nothing, and the next candidate
        // is tried.
        if (std::optional<QByteArray> jpeg = ArtworkImage::normalized(image.body))
            co_return ArtworkMatch{*jpeg, candidate.albumURL, candidate.provider};
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ArtworkMatch>> ArtworkRepository::State::searchCatalogs(std::shared_ptr<State> state,
                                                                                 ArtworkTrack track,
                                                                                 CancellationToken token)
{
    bool someSearchSucceeded = false;
    for (const Provider provider : providerOrder) {
        // Equality with the array's last element marks the final provider.
        const bool lastProvider = provider == providerOrder[std::size(providerOrder) - 1];
        if (token.isCancelled())
            co_return std::nullopt;
        const double start = state->reserveSlot(provider);
        const double wait = start - state->clock.uptime();
        // A false result from cancellableSleep means the token was cancelled; the slot reserved
        // above stays taken.
        if (wait > 0 && !co_await cancellableSleep(state->clock, wait, token))
            co_return std::nullopt;

        const ArtworkFetchResult search = co_await state->network->data(state->searchURL(provider, track), searchLimit, token);
        // Cancellation returns without saving anything, so the track is searched again next time.
        if (token.isCancelled())
            co_return std::nullopt;
        // A failed search of an earlier provider moves on without counting as an answer. If the
        // last provider's search fails, the miss lasts an hour when an earlier search answered and
        // three minutes when none did.
        if (!search.ok()) {
            if (lastProvider) {
                state->save(track, std::nullopt, someSearchSucceeded ? missLifetime : unansweredMissLifetime);
                co_return std::nullopt;
            }
            continue;
        }

        // A body that is not JSON is a search without candidates.
        const QList<ArtworkCandidate> candidates =
            state->parse(provider, search.body, track).value_or(QList<ArtworkCandidate>());
        // An empty candidate list gives nullopt at once, with no download.
        std::optional<ArtworkMatch> match = co_await firstUsableImage(state, candidates, token);
        if (token.isCancelled())
            co_return std::nullopt;
        if (match) {
            state->save(track, match, hitLifetime);
            co_return match;
        }
        if (lastProvider) {
            state->save(track, std::nullopt, missLifetime);
            co_return std::nullopt;
        }
        // Reached only by a provider before the last one that answered but gave no usable image.
        someSearchSucceeded = true;
    }
    // The loop returns on its last provider in every case, so this line only completes the
    // function.
    co_return std::nullopt;
}

} // namespace Tavelin
