#pragma once

#include "notch/NotchHoverState.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace Tavelin {

class Clock;
class ClockTimer;
class InteractionMonitor;
class Model;
class PanelSurface;

// Opens the card after the pointer has rested on the collapsed bar for the open delay, and
// closes it after the pointer has left the open card for the close delay. Menus and modal
// windows pause both and make the panel ignore clicks meanwhile.
//
// The pointer's place comes from the panel surface's own enter and leave events, so nothing
// runs while the pointer is elsewhere: the controller acts on those events, on the model's
// expansion, on menus and modal windows, and on one timer armed only while a delay runs.
class NotchPointerController : public QObject
{
    Q_OBJECT
public:
    NotchPointerController(PanelSurface *panel, Model *model, InteractionMonitor *interaction, Clock *clock,
                           QObject *parent = nullptr);
    ~NotchPointerController() override;

    void start();
    void stop();
    // One evaluation of the hover state; also run by every event the controller follows.
    void update();

    const NotchHoverState &state() const { return m_state; }
    bool menuTracking() const { return m_menuTracking; }
    // A delay is running and the timer is armed for its end.
    bool waiting() const;

private:
    void observe();
    void evaluate();
    void armTimer(double now);
    void menuTrackingChanged(bool tracking);

    QPointer<PanelSurface> m_panel;
    QPointer<Model> m_model;
    InteractionMonitor *m_interaction;
    Clock *m_clock;
    ClockTimer *m_timer = nullptr;
    NotchHoverState m_state;
    bool m_menuTracking = false;
    bool m_started = false;
    // Opening or closing the card changes what the panel reports: evaluate again, not inside.
    bool m_evaluating = false;
    bool m_evaluateAgain = false;
    QList<QMetaObject::Connection> m_observers;
};

} // namespace Tavelin
