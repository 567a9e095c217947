#pragma once

namespace Tavelin {

// How a state change should be animated by the views that show it.
struct Transition
{
    enum class Kind { None, Spring, EaseInOut };

    Kind kind = Kind::None;
    double response = 0;  // spring response, seconds
    double damping = 0;   // spring damping fraction
    double duration = 0;  // ease-in-out duration, seconds

    static Transition none() { return {}; }
    static Transition spring(double response, double damping) { return {Kind::Spring, response, damping, 0}; }
    static Transition easeInOut(double duration) { return {Kind::EaseInOut, 0, 0, duration}; }

    bool operator==(const Transition &) const = default;
};

} // namespace Tavelin
