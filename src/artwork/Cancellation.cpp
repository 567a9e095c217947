/*
 * Provides a cancellation flag shared by all copies of a token, and a sleep that the token can cut
 * short. CancellationToken holds a shared CancellationState, whose cancelled() signal fires only
 * on the first cancel(). cancellableSleep() suspends on SleepAwaiter, which resumes the coroutine
 * from its timer or from that signal, whichever comes first. It then reports whether the token
 * stayed uncancelled.
 */
#include "artwork/Cancellation.h"

#include "platform/Clock.h"


#include <coroutine>

namespace Tavelin {

void CancellationState::cancel()
{
    // Repeat calls return here, so cancelled() is emitted at most once.
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

// Each default-constructed token gets its own state, so only that token and its copies can cancel
// it.
CancellationToken::CancellationToken()
    : m_state(std::make_shared<CancellationState>())
{
}

namespace {

// Resumes the sleeping coroutine on whichever comes first: the timer or the token.
class SleepAwaiter
{
public:
    SleepAwaiter(Clock &clock, double seconds, CancellationToken token)
        : m_clock(clock)
        , m_seconds(seconds)
        , m_token(std::move(token))
    {
    }

    // An already cancelled token skips suspension, and await_resume() then yields false.
    bool await_ready() const { return m_token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        // The timer is released with deleteLater(): waking happens inside its own signal.
        m_context = new QObject;
        ClockTimer *timer = m_clock.createTimer(m_context);
        timer->setSingleShot(true);
        // wake disconnects both sources first, so whichever fires second cannot resume the
        // coroutine a second time.
        auto wake = [this, handle, timer] {
            QObject::disconnect(m_timeoutConnection);
            QObject::disconnect(m_cancelConnection);
            timer->stop();
            m_context->deleteLater();
            handle.resume(); // may destroy this awaiter
        };
        m_timeoutConnection = QObject::connect(timer, &ClockTimer::timeout, m_context, wake);
        m_cancelConnection = QObject::connect(m_token.state(), &CancellationState::cancelled, m_context, wake);
        // Negative durations are clamped to zero.
        timer->start(std::max(0.0, m_seconds));
    }

    // Yields true only when the token is still uncancelled at resumption, which happens when the
    // timer woke the coroutine first.
    bool await_resume() const { return !m_token.isCancelled(); }

private:
    Clock &m_clock;
    double m_seconds;
    CancellationToken m_token;
    QObject *m_context = nullptr;
    QMetaObject::Connection m_timeoutConnection;
    QMetaObject::Connection m_cancelConnection;
};

} // namespace

QCoro::Task<bool> cancellableSleep(Clock &clock, double seconds, CancellationToken token)
{
    co_return co_await SleepAwaiter(clock, seconds, std::move(token));
}

} // namespace Tavelin
