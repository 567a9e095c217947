/*
 * Passes each URL to QDesktopServices and returns whether it opened.
 */
#include "platform/linux/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace Tavelin {

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace Tavelin
