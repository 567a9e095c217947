#pragma once

#include <QPoint>

namespace Tavelin {

// Whole steps of a scroll wheel: one per notch, and a touchpad's small deltas added up until
// they make one. Direction: up (away from the user) is positive.
class WheelSteps
{
public:
    static constexpr int Notch = 120; // eighths of a degree

    int add(QPoint angleDelta)
    {
        m_remainder += angleDelta.y();
        const int steps = m_remainder / Notch;
        m_remainder -= steps * Notch;
        return steps;
    }

private:
    int m_remainder = 0;
};

} // namespace Tavelin
