#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Tavelin {

class Clock;
class ClockTimer;
class NotchPlacement;

// For the "pointer" screen preference: tells the placement which screen the pointer rests on.
// It never watches the pointer move (that would wake the app all day): it looks where the
// pointer is when the user does something the desktop reports anyway (another window becomes
// active), and again a second later; a pointer found on the same screen both times has stayed
// there, and the bar moves to it. Nothing runs while the bar does not follow the pointer.
class PointerScreenFollower : public QObject
{
    Q_OBJECT
public:
    static constexpr double RestDelay = 1.0;

    // `pointerScreen` answers the name of the screen under the pointer now (empty if unknown).
    PointerScreenFollower(NotchPlacement *placement, Clock *clock, std::function<QString()> pointerScreen,
                          QObject *parent = nullptr);

    // The user did something: look where the pointer is, and again after the rest delay.
    void noticeActivity();
    bool waiting() const;

private:
    void confirm();

    QPointer<NotchPlacement> m_placement;
    std::function<QString()> m_pointerScreen;
    ClockTimer *m_timer;
    QString m_candidate;
};

} // namespace Tavelin
