/*
 * Follows the pointer over one QWindow through an event filter on it. The position is set from
 * enter and mouse events and cleared on leave or hide. moved() is emitted on each change, but only
 * while watched. Watching needs no request to a server, so watch() cannot fail, and motion outside
 * the window never arrives here.
 */
#include "platform/linux/wayland/WaylandPointer.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWindow>

namespace Tavelin {

void WaylandPointer::track(QWindow *window)
{
    // Tracking the same window again keeps the current position.
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // The old position belongs to the old window, so it is dropped. That counts as a change and
    // emits moved() if watched.
    moveTo(std::nullopt);
    if (window)
        window->installEventFilter(this);
}

bool WaylandPointer::watch()
{
    m_watching = true;
    return true;
}

void WaylandPointer::unwatch()
{
    m_watching = false;
}

bool WaylandPointer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::Hide || event->type() == QEvent::MouseMove)
        switch (event->type()) {
        case QEvent::Enter:
            moveTo(static_cast<QEnterEvent *>(event)->globalPosition());
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            moveTo(static_cast<QMouseEvent *>(event)->globalPosition());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            moveTo(std::nullopt);
            break;
        default:
            break;
        }
    }
    // The event is passed on and never consumed here.
    return PointerMotionMonitor::eventFilter(watched, event);
}

void WaylandPointer::moveTo(std::optional<QPointF> position)
{
    // Repeated identical positions, or nullopt twice, emit nothing.
    if (m_position == position)
        return;
    m_position = position;
    if (m_watching)
        Q_EMIT moved();
}

} // namespace Tavelin
