#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

namespace Tavelin {

class Clock;

// Shared flag behind a CancellationToken; emits cancelled() once.
class CancellationState : public QObject
{
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// A cheap, copyable handle that the owner of a task cancels and the task checks at the
// points its behaviour names. Copies share one flag. A default token is never cancelled.
class CancellationToken
{
public:
    CancellationToken();

    void cancel() const { m_state->cancel(); }
    bool isCancelled() const { return m_state->isCancelled(); }
    // Emits cancelled(); lives as long as any copy of the token.
    CancellationState *state() const { return m_state.get(); }

private:
    std::shared_ptr<CancellationState> m_state;
};

// Waits for `seconds` on the clock's monotonic timers. Yields false when the token is (or
// becomes) cancelled before the time is up, true otherwise.
QCoro::Task<bool> cancellableSleep(Clock &clock, double seconds, CancellationToken token);

} // namespace Tavelin
