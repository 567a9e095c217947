// The artwork cache's entry reader: what it accepts survives a write and a read unchanged.
#include "FuzzInput.h"
#include "artwork/ArtworkCacheEntry.h"
#include "artwork/ArtworkHosts.h"

using namespace Tavelin;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ArtworkCacheEntry> entry = ArtworkCacheEntry::decoded(bytes);
    if (!entry)
        return 0;
    Fuzz::require(entry->expires.isValid());
    // Entries the app writes hold links that passed the network policy; those survive.
    if (entry->match && !ArtworkHosts::standard().allows(entry->match->albumURL))
        return 0;
    const std::optional<ArtworkCacheEntry> again = ArtworkCacheEntry::decoded(entry->encoded());
    Fuzz::require(again.has_value());
    Fuzz::require(again->match == entry->match);
    return 0;
}
