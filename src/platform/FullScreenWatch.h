#pragma once

#include <QObject>
#include <QString>

namespace Tavelin {

// Whether the active window fills a screen, as the window manager says, followed from its
// notifications rather than by asking again and again.
class FullScreenWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The name of the screen (its connector) the active window is full screen on; empty while
    // the active window is not full screen or there is none.
    virtual QString fullScreenScreen() const = 0;

Q_SIGNALS:
    void changed();
    // Another window became the active one: the user is at work somewhere.
    void activeWindowChanged();
};

} // namespace Tavelin
