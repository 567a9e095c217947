/*
 * Implements the process's single libatspi session: the connection is made on the first lock, one
 * mutex serialises all libatspi use, and released accessibles wait in a queue. Each Lock drains
 * that queue both when taken and when given up, so references are dropped under the mutex.
 */
#include "platform/linux/AtspiSession.h"

#include <atspi/atspi.h>

namespace Tavelin {

AtspiSession &AtspiSession::instance()
{
    // Never destroyed: elements may be released during static destruction.
    static auto *session = new AtspiSession;
    return *session;
}

void AtspiSession::connectOnce()
{
    // Runs under the session mutex and makes a single attempt: a failed connection stays failed.
    if (m_initialised)
        return;
    m_initialised = true;
    const int status = atspi_init();
    // Statuses 0 and 1 are both taken as initialised, and the bus must also be reachable.
    m_connected = (status == 0 || status == 1) && atspi_get_a11y_bus() != nullptr;
    if (!m_connected)
        return;
    m_context = g_main_context_new();
    atspi_set_main_context(m_context);
    // -1: no grace period for applications that have just started either.
    atspi_set_timeout(MessageTimeoutMs, -1);
}

void AtspiSession::release(AtspiAccessible *accessible)
{
    if (!accessible)
        return;
    // Takes only the release mutex, never the session one.
    std::lock_guard guard(m_releaseMutex);
    m_released.push_back(accessible);
}

void AtspiSession::dropReleased()
{
    std::vector<AtspiAccessible *> released;
    {
        std::lock_guard guard(m_releaseMutex);
        // Swapped under the release mutex, then unreffed outside it, so releasers are not held up
        // by the unrefs.
        released.swap(m_released);
    }
    for (AtspiAccessible *accessible : released)
        g_object_unref(accessible);
}

AtspiSession::Lock::Lock(AtspiSession &session)
    : m_session(session)
    , m_lock(session.m_mutex)
{
    m_session.connectOnce();
    m_session.dropReleased();
}

AtspiSession::Lock::~Lock()
{
    m_session.dropReleased();
}

void AtspiSession::Lock::dispatchPending()
{
    if (!m_session.m_context)
        return;
    // Iterates without blocking until nothing more is dispatched.
    while (g_main_context_iteration(m_session.m_context, FALSE)) {
    }
}

} // namespace Tavelin
