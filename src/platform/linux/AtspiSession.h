#pragma once

#include <mutex>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _GMainContext GMainContext;

namespace Tavelin {

// The process's one connection to the accessibility bus through libatspi.
//
// libatspi is not thread-safe: every call goes through a Lock, which serialises the
// worker threads that use it. Its connection is attached to a private main context that
// only lock holders iterate, so the application's main loop never dispatches it while a
// worker is inside libatspi. Releasing an element only queues it; the next lock holder
// drops the reference, so the main thread never waits for a walk in progress.
class AtspiSession
{
public:
    static AtspiSession &instance();

    // Per-call time-out, so that an application that never answers costs a tenth of a second.
    static constexpr int MessageTimeoutMs = 100;

    class Lock
    {
    public:
        explicit Lock(AtspiSession &session);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

        // False when the accessibility bus could not be reached.
        bool isConnected() const { return m_session.m_connected; }
        // Handles what the bus sent since the last call (cache updates, events).
        void dispatchPending();

    private:
        AtspiSession &m_session;
        std::unique_lock<std::mutex> m_lock;
    };

    // Drops a reference to accessible, from any thread, without waiting for the lock.
    void release(AtspiAccessible *accessible);

private:
    AtspiSession() = default;
    void connectOnce();
    void dropReleased();

    std::mutex m_mutex;
    std::mutex m_releaseMutex;
    std::vector<AtspiAccessible *> m_released;
    GMainContext *m_context = nullptr;
    bool m_initialised = false;
    bool m_connected = false;
};

} // namespace Tavelin
