#pragma once

#include "artwork/ArtworkCacheEntry.h"

#include <QString>

#include <optional>

namespace Tavelin {

// The disk cache: one JSON file per track, named by the track's digest, written
// atomically, at most 200 of them (the oldest are deleted on each write).
class ArtworkCacheFolder
{
public:
    static constexpr qsizetype maxFiles = 200;
    static constexpr qint64 maxFileBytes = 3'999'999;

    // An empty directory means no disk cache: nothing is read or written.
    explicit ArtworkCacheFolder(QString directory);

    QString directory() const { return m_directory; }

    // Nothing when the file is missing, unreadable, too large or not an entry.
    std::optional<ArtworkCacheEntry> read(const QString &fileName) const;
    // Fails silently: a cache that cannot be written is only a slower cache.
    void write(const QString &fileName, const ArtworkCacheEntry &entry) const;

private:
    void prune() const;

    QString m_directory;
};

} // namespace Tavelin
