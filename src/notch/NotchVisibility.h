#pragma once

#include <QObject>
#include <QPointer>

namespace Tavelin {

class FullScreenWatch;
class Model;
class NotchPlacement;
class Preferences;

// Whether the bar is on screen at all. The user can hide it (the `hidden` preference, kept across
// restarts), and it steps out of the way while the active window on its screen is full screen
// (unless `hideInFullScreen` is off). Out of the way it is not shown at all, so it neither draws
// nor takes the pointer; a card opened on request (keyboard, tray, command line) still shows,
// over a full-screen window too, until it has shrunk again.
class NotchVisibility : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool barShown READ barShown NOTIFY barShownChanged)
    Q_PROPERTY(bool aboveFullScreen READ aboveFullScreen NOTIFY aboveFullScreenChanged)

public:
    // `fullScreen` may be null where the desktop cannot tell.
    NotchVisibility(Model *model, Preferences *preferences, NotchPlacement *placement, FullScreenWatch *fullScreen,
                    QObject *parent = nullptr);

    // Hidden on demand, as stored in the preferences. A stored value that is not a boolean reads
    // as false and stays in the file as it is until the user chooses.
    bool hidden() const { return m_hidden; }
    // A full-screen window is active on the bar's screen and the bar gives way to it.
    bool givesWayToFullScreen() const { return m_givesWay; }
    // The panel window should be shown.
    bool barShown() const { return m_barShown; }

    // The panel should stay above a full-screen window: the user keeps the bar over full
    // screen (`hideInFullScreen` off), or the card shows because it was opened on request and has
    // not shrunk since. Some compositors stack full-screen windows over panels unless told.
    bool aboveFullScreen() const { return m_above; }
    // The card is being opened on request (keyboard, tray, command line), not by the pointer:
    // called before it opens.
    void noteOpenedOnRequest();

    void update();

Q_SIGNALS:
    void hiddenChanged(bool hidden);
    void barShownChanged(bool shown);
    void aboveFullScreenChanged(bool above);

private:
    QPointer<Model> m_model;
    QPointer<Preferences> m_preferences;
    QPointer<NotchPlacement> m_placement;
    QPointer<FullScreenWatch> m_fullScreen;
    bool m_hidden = false;
    bool m_givesWay = false;
    bool m_barShown = true;
    bool m_openedOnRequest = false;
    bool m_above = false;
};

} // namespace Tavelin
