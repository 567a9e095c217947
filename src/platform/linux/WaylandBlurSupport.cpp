/*
 * Mirrors a dynamic property on the application object into BlurSupport's availability: read once
 * at construction, and again whenever that property changes.
 */
#include "platform/linux/WaylandBlurSupport.h"

#include "platform/linux/wayland/PanelWindowProperties.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

namespace Tavelin {

WaylandBlurSupport::WaylandBlurSupport(QObject *parent)
    : BlurSupport(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    read();
}

bool WaylandBlurSupport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == PanelWindowProperties::BlurAvailable)
        read();
    // Never consumes the event, so other filters and the application still see it.
    return false;
}

void WaylandBlurSupport::read()
{
    setAvailable(QCoreApplication::instance()->property(PanelWindowProperties::BlurAvailable).toBool());
}

} // namespace Tavelin
