#pragma once

#include "media/MediaSnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Tavelin {

// The companion browser's record of the media it plays, as it writes it to its record file.
struct BrowserMediaRecord
{
    static constexpr int AcceptedVersion = 1;
    static constexpr qint64 LargestFileSize = 2'999'999;
    // Tolerated clock skew (a record from the near future) and the age at which it goes stale.
    static constexpr double EarliestAge = -5.0;
    static constexpr double StaleAge = 15.0;
    // The application id of the browser's processes, also the bundle of its snapshots.
    static QString bundleIdentifier();

    int version = 0;
    qint32 pid = 0;
    double updatedAt = 0;
    QString title;
    QString artist;
    bool playing = false;
    std::optional<QString> artworkData;

    bool operator==(const BrowserMediaRecord &) const = default;

    // Nothing when the bytes are not a JSON object with every required key of the right type.
    static std::optional<BrowserMediaRecord> decode(const QByteArray &json);
    // Nothing when the file is missing, unreadable, too large or does not decode.
    static std::optional<BrowserMediaRecord> readFile(const QString &path);
    // $XDG_DATA_HOME/Tavelin/MediaSources/vesperweb.json
    static QString defaultFilePath();

    bool valid(const QDateTime &now, bool processIsRunning) const;
    // The snapshot shown for this record: no position, the record's time, rate 1 or 0.
    MediaSnapshot snapshot() const;
};

} // namespace Tavelin
