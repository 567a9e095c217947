#pragma once

#include <QObject>

namespace Tavelin {

// Tells when the pointer moves anywhere on the screen, so the hover controller can stop
// polling while the pointer rests. Watching costs nothing until the pointer moves.
class PointerMotionMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts reporting motion. When this returns true, any motion from now on is reported;
    // false means this desktop cannot report it, and the caller keeps polling.
    virtual bool watch() = 0;
    // Stops reporting; motion already on its way is dropped.
    virtual void unwatch() = 0;

Q_SIGNALS:
    // The pointer moved while watched.
    void moved();
    // Reporting broke down for good after watch() succeeded; watch() now answers false.
    void lost();
};

} // namespace Tavelin
