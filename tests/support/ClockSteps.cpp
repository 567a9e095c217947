/*
 * Steps a manual clock timer by timer through a span, settling posted events after each step
 * before the next timer fires.
 */
#include "ClockSteps.h"

#include "Barriers.h"
#include "platform/ManualClock.h"

namespace Tavelin::Testing {

bool stepFrames(ManualClock &clock, double seconds)
{
    double passed = 0;
    while (const std::optional<double> next = clock.untilNextTimer()) {
        if (passed + *next > seconds)
            break;
        clock.advance(*next);
        passed += *next;
        if (!handlePostedEvents())
            return false;
    }
    // Covers what is left of the span after the last timer that fits, which may be zero.
    clock.advance(seconds - passed);
    return handlePostedEvents();
}

} // namespace Tavelin::Testing
