/*
 * Drives the panel's hover open and close from pointer, menu and modal events. Each event leads to
 * update(), which runs NotchHoverState::step against the clock and applies the resulting action to
 * the model. It then arms one single-shot timer for whichever delay is pending, so evaluation
 * happens again when that delay runs out. start() and stop() attach and detach all event
 * observers, and start() does nothing while already started.
 */
#include "notch/NotchPointerController.h"

#include "core/Model.h"
#include "platform/Clock.h"
#include "platform/InteractionMonitor.h"
#include "platform/PanelSurface.h"

#include <algorithm>

namespace Tavelin {

NotchPointerController::NotchPointerController(PanelSurface *panel, Model *model, InteractionMonitor *interaction,
                                               Clock *clock, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
    , m_model(model)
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
    if (m_started)
        return;
    // The timer is created once and survives stop(); on timeout it evaluates again, which is how
    // the open and close delays complete without new events.
    if (!m_timer) {
        m_timer = m_clock->createTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &ClockTimer::timeout, this, &NotchPointerController::update);
    }
    m_started = true;
    // Observers are connected on every start because stop() disconnects and forgets them.
    observe();
    update();
}

void NotchPointerController::observe()
{
    // Menu tracking is kept in m_menuTracking; the modal state is instead queried fresh in
    // evaluate().
    m_observers.append(connect(m_interaction, &InteractionMonitor::menuTrackingBegan, this,
                               [this] { menuTrackingChanged(true); }));
    m_observers.append(connect(m_interaction, &InteractionMonitor::menuTrackingEnded, this,
                               [this] { menuTrackingChanged(false); }));
    m_observers.append(connect(m_interaction, &InteractionMonitor::modalWindowChanged, this,
                               &NotchPointerController::update));
    if (PanelSurface *panel = m_panel.data()) {
        m_observers.append(connect(panel, &PanelSurface::pointerEntered, this, &NotchPointerController::update));
        m_observers.append(connect(panel, &PanelSurface::pointerLeft, this, &NotchPointerController::update));
    }
    // Opened or closed from elsewhere (a click, the tray, the command line).
    if (Model *model = m_model.data())
        m_observers.append(connect(model, &Model::expandedChanged, this, &NotchPointerController::update));
}

void NotchPointerController::stop()
{
    m_started = false;
    if (m_timer)
        m_timer->stop();
    // Disconnecting the stored connections leaves the timer's own timeout connection in place.
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
}

bool NotchPointerController::waiting() const
{
    return m_timer && m_timer->isActive();
}

void NotchPointerController::menuTrackingChanged(bool tracking)
{
    m_menuTracking = tracking;
    update();
}

void NotchPointerController::update()
{
    // setExpanded inside evaluate emits expandedChanged, which calls update again. Instead of
    // recursing, that inner call only flags another pass, and the loop repeats until an evaluation
    // causes no further change.
    if (m_evaluating) {
        m_evaluateAgain = true;
        return;
    }
    m_evaluating = true;
    do {
        m_evaluateAgain = false;
        evaluate();
    } while (m_evaluateAgain);
    m_evaluating = false;
}

void NotchPointerController::evaluate()
{
    PanelSurface *panel = m_panel.data();
    Model *model = m_model.data();
    if (!panel || !model)
        return;

    // Outside the region that takes clicks the panel takes none anyway; a menu or a modal window
    // takes them all away.
    const bool blocked = m_menuTracking || m_interaction->modalWindowActive();
    // While blocked, the panel lets clicks through to the menu or modal window.
    panel->setIgnoresMouseEvents(blocked);

    const double now = m_clock->uptime();
    switch (m_state.step(model->expanded(), panel->pointerInside(), blocked, now)) {
    case NotchHoverState::Action::Expand:
        model->setExpanded(true);
        break;
    case NotchHoverState::Action::Collapse:
        model->setExpanded(false);
        break;
    case NotchHoverState::Action::None:
        break;
    }
    // Armed after the action, because step may just have reset or started a delay.
    armTimer(now);
}

void NotchPointerController::armTimer(double now)
{
    // At most one delay runs at a time: opening while collapsed, closing while expanded.
    std::optional<double> due;
    // step keeps at most one of enteredAt or leftAt set, so the order only picks whichever is
    // pending.
    if (m_state.enteredAt)
        due = *m_state.enteredAt + NotchHoverState::openDelay;
    else if (m_state.leftAt)
        due = *m_state.leftAt + NotchHoverState::closeDelay;
    if (!m_timer)
        return;
    // With no delay pending, or after stop(), a running timer is cancelled.
    if (!due || !m_started) {
        m_timer->stop();
        return;
    }
    // For example, entering at 10.0 and evaluating at 10.2 gives a due time of 10.5 and 0.3 left.
    // A due time already past is clamped to 0, so the timer fires at once.
    m_timer->start(std::max(0.0, *due - now));
}

} // namespace Tavelin
