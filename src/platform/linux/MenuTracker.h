#pragma once

#include "platform/InteractionMonitor.h"

#include <QSet>

namespace Tavelin {

// Tells when a menu of this process is on screen and whether a modal window is up.
//
// Only a menu that this process actually shows counts: a tray host that renders the status
// item's menu itself (dbusmenu) announces it with "about to show" and may never say it closed,
// so Qt's aboutToShow/aboutToHide signals cannot be trusted. Every QMenu of the application is
// followed by its Show and Hide events instead, and a menu destroyed while shown ends its
// tracking too, so no tracking outlives its menu. A modal window comes and goes with a window
// being shown or hidden: after each, whether one is up is looked at again.
class MenuTracker final : public InteractionMonitor
{
    Q_OBJECT
public:
    explicit MenuTracker(QObject *parent = nullptr);
    ~MenuTracker() override;

    bool modalWindowActive() const override;
    bool tracking() const { return !m_shown.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shown(QObject *menu);
    void gone(QObject *menu);
    void checkModalWindow();

    QSet<QObject *> m_shown;
    bool m_modal = false;
    bool m_checkPending = false;
};

} // namespace Tavelin
