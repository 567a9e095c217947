#pragma once

#include <QObject>

namespace Tavelin {

// Tells when one of the app's menus is open or a modal window is up: the notch neither
// opens nor closes meanwhile.
class InteractionMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool modalWindowActive() const = 0;

Q_SIGNALS:
    void menuTrackingBegan();
    void menuTrackingEnded();
    // A modal window appeared or went away.
    void modalWindowChanged();
};

} // namespace Tavelin
