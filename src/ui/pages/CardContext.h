#pragma once

namespace Tavelin {

class Appearance;
class CardEnvironment;
class Clock;
class Model;

// What every part of the card is built with: the model (and through it the services), the
// desktop's appearance settings, the clock, and the card's environment.
struct CardContext
{
    Model *model = nullptr;
    Appearance *appearance = nullptr;
    Clock *clock = nullptr;
    CardEnvironment *environment = nullptr;

    bool reduceMotion() const;
};

} // namespace Tavelin
