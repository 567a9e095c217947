#pragma once

#include "notch/NotchHoverState.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>

namespace Tavelin {

class Clock;
class ClockTimer;
class InteractionMonitor;
class Model;
class PanelSurface;
class PointerMotionMonitor;
class Screens;

// Polls the pointer twenty times a second, makes the panel transparent to clicks outside
// the hot area, and opens or closes the card after the hover delays.
//
// Once the pointer has rested outside the hot area with no delay running, another tick could
// change nothing: the controller then stops polling until the pointer moves (reported by the
// motion monitor), the model's expansion or size changes, the screens change, a menu opens
// or closes, or a modal window comes or goes. Without a motion monitor it polls all along.
class NotchPointerController : public QObject
{
    Q_OBJECT
public:
    static constexpr double PollInterval = 0.05;
    // How long the pointer must rest before polling stops: a moving pointer keeps the poll
    // running, so it costs no more than polling would.
    static constexpr double RestBeforeSleep = 0.5;

    NotchPointerController(PanelSurface *panel, Model *model, Screens *screens, InteractionMonitor *interaction,
                           Clock *clock, PointerMotionMonitor *motion = nullptr, QObject *parent = nullptr);
    ~NotchPointerController() override;

    void start();
    void stop();
    void update();

    const NotchHoverState &state() const { return m_state; }
    bool menuTracking() const { return m_menuTracking; }
    // Polling has stopped until something could change the outcome.
    bool asleep() const { return m_asleep; }

private:
    void observe();
    void restAfter(double now, QPointF pointer, bool settled);
    void sleep(QPointF pointer);
    void wake();
    void menuTrackingChanged(bool tracking);

    QPointer<PanelSurface> m_panel;
    QPointer<Model> m_model;
    Screens *m_screens;
    InteractionMonitor *m_interaction;
    Clock *m_clock;
    QPointer<PointerMotionMonitor> m_motion;
    ClockTimer *m_timer = nullptr;
    NotchHoverState m_state;
    bool m_menuTracking = false;
    QList<QMetaObject::Connection> m_observers;

    bool m_started = false;
    bool m_asleep = false;
    bool m_motionUnavailable = false;
    std::optional<QPointF> m_lastPointer;
    std::optional<double> m_restingSince;
};

} // namespace Tavelin
