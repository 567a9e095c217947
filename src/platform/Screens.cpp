/*
 * Picks the screen whose frame starts at the origin, falling back to the subclass's main screen
 * otherwise.
 */
#include "platform/Screens.h"

namespace Tavelin {

std::optional<ScreenDescription> Screens::primaryScreen() const
{
    const QList<ScreenDescription> all = screens();
    for (const ScreenDescription &screen : all) {
        if (screen.frame.topLeft() == QPointF(0, 0))
            return screen;
    }
    return mainScreen();
}

} // namespace Tavelin
