/*
 * Every object's events pass through one application-wide filter: QMenu Show and Hide events grow
 * and shrink a set of shown menus, whose first entry emits menuTrackingBegan and whose emptying
 * emits menuTrackingEnded. Any window's Show or Hide schedules one queued modal check, which emits
 * modalWindowChanged only when the answer differs.
 */
#include "platform/linux/MenuTracker.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace Tavelin {

MenuTracker::MenuTracker(QObject *parent)
    : InteractionMonitor(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

MenuTracker::~MenuTracker()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool MenuTracker::modalWindowActive() const
{
    return QApplication::activeModalWidget() != nullptr;
}

bool MenuTracker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return InteractionMonitor::eventFilter(watched, event);
    if (qobject_cast<QMenu *>(watched)) {
        if (type == QEvent::Show)
            shown(watched);
        else
            gone(watched);
    }
    // A menu is a window too, so it also reaches this. m_checkPending folds every Show or Hide
    // that comes before the queued check runs into a single check.
    if (!m_checkPending && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
        // Qt updates its modal stack around these events: look once they are handled.
        m_checkPending = true;
        QMetaObject::invokeMethod(this, &MenuTracker::checkModalWindow, Qt::QueuedConnection);
    }
    return InteractionMonitor::eventFilter(watched, event);
}

void MenuTracker::shown(QObject *menu)
{
    // A second Show of the same menu neither adds it twice nor emits again.
    if (m_shown.contains(menu))
        return;
    m_shown.insert(menu);
    connect(menu, &QObject::destroyed, this, &MenuTracker::gone, Qt::UniqueConnection);
    if (m_shown.size() == 1)
        Q_EMIT menuTrackingBegan();
}

void MenuTracker::gone(QObject *menu)
{
    // A Hide or destruction of a menu not in the set, such as one already hidden, does nothing.
    if (!m_shown.remove(menu))
        return;
    disconnect(menu, &QObject::destroyed, this, &MenuTracker::gone);
    if (m_shown.isEmpty())
        Q_EMIT menuTrackingEnded();
}

void MenuTracker::checkModalWindow()
{
    m_checkPending = false;
    const bool modal = modalWindowActive();
    if (modal == m_modal)
        return;
    m_modal = modal;
    Q_EMIT modalWindowChanged();
}

} // namespace Tavelin
