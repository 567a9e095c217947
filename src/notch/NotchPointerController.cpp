#include "notch/NotchPointerController.h"

#include "core/Model.h"
#include "notch/NotchGeometry.h"
#include "platform/Clock.h"
#include "platform/InteractionMonitor.h"
#include "platform/PanelSurface.h"
#include "platform/Screens.h"

namespace Tavelin {

NotchPointerController::NotchPointerController(PanelSurface *panel, Model *model, Screens *screens,
                                               InteractionMonitor *interaction, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_model(model)
    , m_screens(screens)
    , m_interaction(interaction)
    , m_clock(clock)
{
}

NotchPointerController::~NotchPointerController()
{
    stop();
}

void NotchPointerController::start()
{
    if (!m_timer) {
        m_timer = m_clock->createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &NotchPointerController::update);
    }
    m_timer->start(PollInterval);

    m_observers.append(connect(m_interaction, &InteractionMonitor::menuTrackingBegan, this, [this] {
        m_menuTracking = true;
        update();
    }));
    m_observers.append(connect(m_interaction, &InteractionMonitor::menuTrackingEnded, this, [this] {
        m_menuTracking = false;
        update();
    }));
    update();
}

void NotchPointerController::stop()
{
    if (m_timer)
        m_timer->stop();
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

void NotchPointerController::update()
{
    PanelSurface *panel = m_panel.data();
    Model *model = m_model.data();
    if (!panel || !model)
        return;
    const std::optional<ScreenDescription> screen = m_screens->primaryScreen();
    if (!screen)
        return;

    const bool expanded = model->expanded();
    const double width = expanded ? NotchGeometry::CardSize.width() : model->compactWidth();
    const double height = expanded ? NotchGeometry::CardSize.height() : model->compactHeight();
    // The area the panel is placed in: the bar's top is the hot area's top.
    const QRectF area = NotchGeometry::placementArea(*screen, model->nativeCameraWidth());
    const QPointF point = NotchHoverState::toHotArea(m_screens->pointerLocation(), area, width);
    const bool inside = NotchHoverState::contains(point, width, height, expanded);

    const bool modal = m_interaction->modalWindowActive();
    panel->setIgnoresMouseEvents(!inside || m_menuTracking || modal);

    const bool blocked = m_menuTracking || modal;
    switch (m_state.step(model->expanded(), inside, blocked, m_clock->uptime())) {
    case NotchHoverState::Action::Expand:
        model->setExpanded(true);
        break;
    case NotchHoverState::Action::Collapse:
        model->setExpanded(false);
        break;
    case NotchHoverState::Action::None:
        break;
    }
}

} // namespace Tavelin
