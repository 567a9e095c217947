#pragma once

namespace Tavelin {
class ManualClock;
}

namespace Tavelin::Testing {

// Moves the clock through `seconds` one due timer at a time, handling what each step posted
// (a frame's paint, above all) before the next, as the event loop would between real frames.
// False when the posted events were not handled in time.
bool stepFrames(ManualClock &clock, double seconds);

} // namespace Tavelin::Testing
