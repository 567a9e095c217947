#pragma once

#include <QObject>

class QWidget;

namespace Tavelin {

class CardClockTimer;

// A damped spring described by its response (the period of the undamped oscillation, in
// seconds) and its damping fraction (1 is critically damped).
class Spring
{
public:
    Spring(double response, double dampingFraction);

    // Progress from 0 towards 1 after `seconds`; overshoots 1 when underdamped.
    double progress(double seconds) const;
    // When the motion has come within a thousandth of its target for good.
    double settlingTime() const;

private:
    double m_omega;
    double m_zeta;
};

// Animates one value with a spring, on the clock of the card its host sits in (looked up as
// each motion starts). Restarting mid-flight starts from the current value, and nothing ticks
// once the spring has settled.
class SpringAnimation : public QObject
{
    Q_OBJECT
public:
    // One frame every 16 ms while moving: the rate of Qt's own animations, which the card's
    // other transitions run on.
    static constexpr double FrameInterval = 0.016;

    explicit SpringAnimation(QWidget *host);

    double value() const { return m_value; }
    // Moves to `target` with the spring, or at once when `animated` is false.
    void animateTo(double target, double response, double dampingFraction, bool animated = true);
    void jumpTo(double target);
    // Stays where it is.
    void stop();
    bool isRunning() const;
    // How long the motion under way takes to settle, in milliseconds.
    int duration() const { return m_duration; }

Q_SIGNALS:
    void valueChanged(double value);
    // The motion has reached its target (not emitted by stop() or jumpTo()).
    void finished();

private:
    void tick();
    void setValue(double value);

    CardClockTimer *m_timer;
    Spring m_spring{0.5, 1};
    double m_from = 0;
    double m_target = 0;
    double m_value = 0;
    int m_duration = 0;
};

} // namespace Tavelin
