/*
 * Moves the placement's pointer screen in two looks. Activity records the screen under the pointer
 * as a candidate and starts a one-shot timer; when the timer fires, the candidate is adopted only
 * if the pointer is still there. Turning following off stops the timer, and turning it on looks at
 * once.
 */
#include "notch/PointerScreenFollower.h"

#include "notch/NotchPlacement.h"
#include "platform/Clock.h"

namespace Tavelin {

PointerScreenFollower::PointerScreenFollower(NotchPlacement *placement, Clock *clock,
                                             std::function<QString()> pointerScreen, QObject *parent)
    : QObject(parent)
    , m_placement(placement)
    , m_pointerScreen(std::move(pointerScreen))
    , m_timer(clock->createTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &PointerScreenFollower::confirm);
    connect(placement, &NotchPlacement::followsPointerChanged, this, [this] {
        if (m_placement && m_placement->followsPointer())
            noticeActivity();
        else
            m_timer->stop();
    });
}

void PointerScreenFollower::noticeActivity()
{
    if (!m_placement || !m_placement->followsPointer())
        return;
    m_candidate = m_pointerScreen();
    // Until the pointer has been seen anywhere, the bar starts where the pointer is.
    if (m_placement->pointerScreen().isEmpty()) {
        m_placement->setPointerScreen(m_candidate);
        return;
    }
    // An unknown screen, or the one already chosen, cancels any pending look, so a pointer that
    // wanders back leaves the bar where it is.
    if (m_candidate.isEmpty() || m_candidate == m_placement->pointerScreen()) {
        m_timer->stop();
        return;
    }
    // A restart during a pending look pushes the confirmation a full RestDelay later.
    m_timer->start(RestDelay);
}

bool PointerScreenFollower::waiting() const
{
    return m_timer->isActive();
}

void PointerScreenFollower::confirm()
{
    if (!m_placement || !m_placement->followsPointer())
        return;
    if (m_pointerScreen() == m_candidate)
        m_placement->setPointerScreen(m_candidate);
}

} // namespace Tavelin
