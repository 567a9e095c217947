/*
 * Combines the pointer-on-region flag an implementation reports with a drag-over flag taken from
 * an event filter on one window. It emits pointerEntered or pointerLeft only when the combined
 * pointerInside() flips.
 */
#include "platform/PanelSurface.h"

#include <QEvent>
#include <QWindow>

namespace Tavelin {

void PanelSurface::setPointerOnRegion(bool on)
{
    const bool wasInside = pointerInside();
    m_pointerOnRegion = on;
    changeInside(wasInside);
}

void PanelSurface::followDrags(QWindow *window)
{
    // Only the latest window drives m_dragOver.
    if (m_dragWindow)
        m_dragWindow->removeEventFilter(this);
    m_dragWindow = window;
    if (window)
        window->installEventFilter(this);
}

bool PanelSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dragWindow) {
        // Taken before the drag flag changes so changeInside() can tell whether the combined state
        // flipped.
        const bool wasInside = pointerInside();
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            m_dragOver = true;
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            m_dragOver = false;
            break;
        default:
            break;
        }
        changeInside(wasInside);
    }
    // Never consumes the event: the window still handles the drag itself.
    return QObject::eventFilter(watched, event);
}

void PanelSurface::changeInside(bool wasInside)
{
    const bool inside = pointerInside();
    if (inside == wasInside)
        return;
    if (inside)
        Q_EMIT pointerEntered();
    else
        Q_EMIT pointerLeft();
}

} // namespace Tavelin
