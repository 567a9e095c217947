#pragma once

#include <QString>

namespace Tavelin {

// Plays a short named system alert sound; a name the system lacks plays nothing.
class SystemSound
{
public:
    virtual ~SystemSound() = default;
    virtual void play(const QString &name) = 0;
};

} // namespace Tavelin
