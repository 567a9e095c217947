#pragma once

#include "artwork/ArtworkMatch.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace Tavelin {

// One cached answer: a match or a miss, valid while the time is strictly before `expires`.
struct ArtworkCacheEntry
{
    std::optional<ArtworkMatch> match;
    QDateTime expires;

    // The file form: {"match": {"data", "albumURL", "provider"}, "expires": seconds since
    // 2001-01-01 UTC}, "match" left out for a miss.
    QByteArray encoded() const;
    // Nothing for anything but that form; a null "match" reads as a miss.
    static std::optional<ArtworkCacheEntry> decoded(const QByteArray &json);

    friend bool operator==(const ArtworkCacheEntry &, const ArtworkCacheEntry &) = default;
};

} // namespace Tavelin
