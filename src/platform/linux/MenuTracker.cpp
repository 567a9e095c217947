#include "platform/linux/MenuTracker.h"

#include <QApplication>
#include <QMenu>

namespace Tavelin {

void MenuTracker::watch(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this] {
        if (m_openMenus++ == 0)
            Q_EMIT menuTrackingBegan();
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        if (m_openMenus > 0 && --m_openMenus == 0)
            Q_EMIT menuTrackingEnded();
    });
}

bool MenuTracker::modalWindowActive() const
{
    return QApplication::activeModalWidget() != nullptr;
}

} // namespace Tavelin
