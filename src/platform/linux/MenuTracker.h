#pragma once

#include "platform/InteractionMonitor.h"

class QMenu;

namespace Tavelin {

// Our own menus report when they open and close; Qt tells whether a modal window is up.
class MenuTracker final : public InteractionMonitor
{
    Q_OBJECT
public:
    using InteractionMonitor::InteractionMonitor;

    void watch(QMenu *menu);
    bool modalWindowActive() const override;
    bool tracking() const { return m_openMenus > 0; }

private:
    int m_openMenus = 0;
};

} // namespace Tavelin
