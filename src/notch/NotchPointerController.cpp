#include "notch/NotchPointerController.h"

#include "core/Model.h"
#include "notch/NotchGeometry.h"
#include "platform/Clock.h"
#include "platform/InteractionMonitor.h"
#include "platform/PanelSurface.h"
#include "platform/PointerMotionMonitor.h"
#include "platform/Screens.h"

namespace Tavelin {

NotchPointerController::NotchPointerController(PanelSurface *panel, Model *model, Screens *screens,
                                               InteractionMonitor *interaction, Clock *clock,
                                               PointerMotionMonitor *motion, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_model(model)
    , m_screens(screens)
    , m_interaction(interaction)
    , m_clock(clock)
    , m_motion(motion)
{
}

NotchPointerController::~NotchPointerController()
{
    stop();
}

void NotchPointerController::start()
{
    if (m_started)
        return;
    if (!m_timer) {
        m_timer = m_clock->createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this, &NotchPointerController::update);
    }
    m_timer->start(PollInterval);
    m_started = true;
    observe();
    update();
}

void NotchPointerController::observe()
{
    m_observers.append(connect(m_interaction, &InteractionMonitor::menuTrackingBegan, this,
                               [this] { menuTrackingChanged(true); }));
    m_observers.append(connect(m_interaction, &InteractionMonitor::menuTrackingEnded, this,
                               [this] { menuTrackingChanged(false); }));

    // While polling these are read on the next tick; while asleep each one wakes the poll.
    m_observers.append(connect(m_interaction, &InteractionMonitor::modalWindowChanged, this,
                               &NotchPointerController::wake));
    m_observers.append(connect(m_screens, &Screens::screensChanged, this, &NotchPointerController::wake));
    if (Model *model = m_model.data()) {
        m_observers.append(connect(model, &Model::expandedChanged, this, &NotchPointerController::wake));
        m_observers.append(connect(model, &Model::geometryChanged, this, &NotchPointerController::wake));
    }
    if (PointerMotionMonitor *motion = m_motion.data()) {
        m_observers.append(connect(motion, &PointerMotionMonitor::moved, this, &NotchPointerController::wake));
        m_observers.append(connect(motion, &PointerMotionMonitor::lost, this, [this] {
            m_motionUnavailable = true;
            wake();
        }));
    }
}

void NotchPointerController::stop()
{
    if (m_asleep && m_motion)
        m_motion->unwatch();
    m_asleep = false;
    m_started = false;
    if (m_timer)
        m_timer->stop();
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

void NotchPointerController::menuTrackingChanged(bool tracking)
{
    m_menuTracking = tracking;
    if (m_asleep)
        wake();
    else
        update();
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
    const QPointF pointer = m_screens->pointerLocation();
    const QPointF point = NotchHoverState::toHotArea(pointer, area, width);
    const bool inside = NotchHoverState::contains(point, width, height, expanded);

    const bool modal = m_interaction->modalWindowActive();
    panel->setIgnoresMouseEvents(!inside || m_menuTracking || modal);

    const bool blocked = m_menuTracking || modal;
    const double now = m_clock->uptime();
    const NotchHoverState::Action action = m_state.step(model->expanded(), inside, blocked, now);
    switch (action) {
    case NotchHoverState::Action::Expand:
        model->setExpanded(true);
        break;
    case NotchHoverState::Action::Collapse:
        model->setExpanded(false);
        break;
    case NotchHoverState::Action::None:
        break;
    }

    // Outside the hot area with neither delay running, the same reading gives the same
    // outcome on every later tick.
    const bool settled = action == NotchHoverState::Action::None && !inside && !m_state.enteredAt && !m_state.leftAt;
    restAfter(now, pointer, settled);
}

void NotchPointerController::restAfter(double now, QPointF pointer, bool settled)
{
    if (!settled || m_lastPointer != pointer)
        m_restingSince.reset();
    m_lastPointer = pointer;
    if (!settled)
        return;
    if (!m_restingSince)
        m_restingSince = now;
    if (now - *m_restingSince >= RestBeforeSleep - 1e-9)
        sleep(pointer);
}

void NotchPointerController::sleep(QPointF pointer)
{
    PointerMotionMonitor *motion = m_motion.data();
    if (m_asleep || !m_started || !motion || m_motionUnavailable)
        return;
    if (!motion->watch()) {
        m_motionUnavailable = true;
        return;
    }
    // A move between the last reading and the start of watching is not reported: look again.
    if (m_screens->pointerLocation() != pointer) {
        motion->unwatch();
        return;
    }
    m_timer->stop();
    m_asleep = true;
}

void NotchPointerController::wake()
{
    if (!m_asleep)
        return;
    m_asleep = false;
    if (m_motion)
        m_motion->unwatch();
    m_timer->start(PollInterval);
    update();
}

} // namespace Tavelin
