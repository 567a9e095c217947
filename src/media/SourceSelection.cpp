/*
 * Decides which of the two media sources is shown, and the name it is shown under.
 */
#include "media/SourceSelection.h"

#include "platform/InstalledApplications.h"

namespace Tavelin::SourceSelection {

std::optional<MediaSnapshot> choose(const std::optional<MediaSnapshot> &system,
                                    const std::optional<BrowserMediaRecord> &browser)
{
    // A system report carrying the browser's own bundle counts as the browser, so a playing
    // browser record takes precedence over it.
    const bool systemIsBrowser = system && system->bundle == BrowserMediaRecord::bundleIdentifier();
    if (system && system->playing && !systemIsBrowser)
        return system;
    if (browser && browser->playing)
        return browser->snapshot();
    if (system)
        return system;
    if (browser)
        return browser->snapshot();
    return std::nullopt;
}

QString sourceName(const std::optional<MediaSnapshot> &snapshot, const InstalledApplications *applications)
{
    if (!snapshot || !snapshot->bundle)
        return QStringLiteral("System Now Playing");
    const QString &bundle = *snapshot->bundle;
    if (applications) {
        if (std::optional<QString> name = applications->displayName(bundle))
            return *name;
    }
    // Otherwise the last dotted part of the bundle is used, so "org.example.Player" becomes
    // "Player"; a bundle made only of dots gives "Media".
    const QStringList components = bundle.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return components.isEmpty() ? QStringLiteral("Media") : components.last();
}

} // namespace Tavelin::SourceSelection
