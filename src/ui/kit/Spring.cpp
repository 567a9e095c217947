/*
 * Spring turns response and damping into an angular frequency and a damping ratio, and evaluates
 * the closed-form step response of a damped oscillator. SpringAnimation samples that response on a
 * card clock timer, moving from the value held when the motion started towards the target until
 * the settling time has passed. setValue emits valueChanged only when the value actually changes.
 */
#include "ui/kit/Spring.h"

#include "ui/kit/CardClockTimer.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tavelin {

Spring::Spring(double response, double dampingFraction)
    : m_omega(2 * std::numbers::pi / std::max(response, 1e-3))
    , m_zeta(std::max(dampingFraction, 1e-3))
{
}

double Spring::progress(double t) const
{
    if (t <= 0)
        return 0;
    const double decay = std::exp(-m_zeta * m_omega * t);
    // Underdamped: a decaying oscillation at the damped frequency omegaD.
    if (m_zeta < 1) {
        const double omegaD = m_omega * std::sqrt(1 - m_zeta * m_zeta);
        return 1 - decay * (std::cos(omegaD * t) + (m_zeta * m_omega / omegaD) * std::sin(omegaD * t));
    }
    if (m_zeta == 1)
        return 1 - decay * (1 + m_omega * t);
    // Overdamped: the sum of two decaying exponentials.
    const double root = m_omega * std::sqrt(m_zeta * m_zeta - 1);
    const double r1 = -m_zeta * m_omega + root;
    const double r2 = -m_zeta * m_omega - root;
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double Spring::settlingTime() const
{
    // The envelope of the slowest decaying mode falls below 1/1000.
    const double rate = m_zeta <= 1 ? m_zeta * m_omega : m_omega * (m_zeta - std::sqrt(m_zeta * m_zeta - 1));
    return std::log(1000.0) / rate;
}

SpringAnimation::SpringAnimation(QWidget *host)
    : QObject(host)
    , m_timer(new CardClockTimer(host))
{
    connect(m_timer, &CardClockTimer::timeout, this, &SpringAnimation::tick);
}

void SpringAnimation::animateTo(double target, double response, double dampingFraction, bool animated)
{
    if (!animated) {
        jumpTo(target);
        return;
    }
    stop();
    m_spring = Spring(response, dampingFraction);
    m_from = m_value;
    m_target = target;
    // Rounded up to whole milliseconds, so 0.5497 s becomes 550.
    m_duration = static_cast<int>(std::ceil(m_spring.settlingTime() * 1000));
    m_timer->start(FrameInterval);
}

void SpringAnimation::jumpTo(double target)
{
    stop();
    m_from = m_target = target;
    setValue(target);
}

void SpringAnimation::stop()
{
    m_timer->stop();
}

bool SpringAnimation::isRunning() const
{
    return m_timer->isActive();
}

void SpringAnimation::tick()
{
    // Whole milliseconds, as the motion was always measured.
    const int elapsed = m_timer->elapsedMilliseconds();
    // Once the duration has passed, the value snaps to the exact target instead of the last
    // sampled point, then finished is emitted.
    if (elapsed >= m_duration) {
        stop();
        setValue(m_target);
        Q_EMIT finished();
        return;
    }
    // The progress scales the distance from the start value; above 1 it overshoots past the
    // target.
    setValue(m_from + (m_target - m_from) * m_spring.progress(elapsed / 1000.0));
}

void SpringAnimation::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(m_value);
}

} // namespace Tavelin
