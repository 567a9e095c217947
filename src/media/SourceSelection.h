#pragma once

#include "media/BrowserMediaRecord.h"
#include "media/MediaSnapshot.h"

#include <QString>

#include <optional>

namespace Tavelin {

class InstalledApplications;

// How the media service merges the system stream and the companion browser into one snapshot.
namespace SourceSelection {

// A playing source wins over a paused one; any other player wins over the browser; the
// browser's own record wins over the system's report of the browser; between paused
// sources the system one wins.
std::optional<MediaSnapshot> choose(const std::optional<MediaSnapshot> &system,
                                    const std::optional<BrowserMediaRecord> &browser);

// The name shown for the application that plays the snapshot.
QString sourceName(const std::optional<MediaSnapshot> &snapshot, const InstalledApplications *applications);

} // namespace SourceSelection

} // namespace Tavelin
