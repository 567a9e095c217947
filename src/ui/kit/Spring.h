#pragma once

#include <QAbstractAnimation>

namespace Tavelin {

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

// Animates one value with a spring. Restarting mid-flight starts from the current value,
// and nothing ticks once the spring has settled.
class SpringAnimation : public QAbstractAnimation
{
    Q_OBJECT
public:
    explicit SpringAnimation(QObject *parent = nullptr);

    double value() const { return m_value; }
    // Moves to `target` with the spring, or at once when `animated` is false.
    void animateTo(double target, double response, double dampingFraction, bool animated = true);
    void jumpTo(double target);

    int duration() const override;

Q_SIGNALS:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    Spring m_spring{0.5, 1};
    double m_from = 0;
    double m_target = 0;
    double m_value = 0;
    int m_duration = 0;
};

} // namespace Tavelin
