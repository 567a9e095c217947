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
class Screens;

// Polls the pointer twenty times a second, makes the panel transparent to clicks outside
// the hot area, and opens or closes the card after the hover delays.
class NotchPointerController : public QObject
{
    Q_OBJECT
public:
    static constexpr double PollInterval = 0.05;

    NotchPointerController(PanelSurface *panel, Model *model, Screens *screens, InteractionMonitor *interaction,
                           Clock *clock, QObject *parent = nullptr);
    ~NotchPointerController() override;

    void start();
    void stop();
    void update();

    const NotchHoverState &state() const { return m_state; }
    bool menuTracking() const { return m_menuTracking; }

private:
    QPointer<PanelSurface> m_panel;
    QPointer<Model> m_model;
    Screens *m_screens;
    InteractionMonitor *m_interaction;
    Clock *m_clock;
    ClockTimer *m_timer = nullptr;
    NotchHoverState m_state;
    bool m_menuTracking = false;
    QList<QMetaObject::Connection> m_observers;
};

} // namespace Tavelin
