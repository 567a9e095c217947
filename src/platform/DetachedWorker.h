#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace Tavelin {

// Runs work that may block on something outside the app (a file, a database, a large picture)
// off this object's thread, and hands the result back on this object's thread. Destroying the
// worker never waits: a job still running then finishes unheard, and a job not yet begun is
// dropped. The process does wait for its jobs as the application object ends (bounded by
// ShutdownWait), so none still runs while static objects are destroyed.
class DetachedWorker : public QObject
{
    Q_OBJECT
public:
    // How long the end of the application waits for jobs still running.
    static constexpr int ShutdownWaitMs = 5000;

    explicit DetachedWorker(QObject *parent = nullptr);
    ~DetachedWorker() override;

    // work() runs on a worker thread; done(result) runs later on this object's thread, unless
    // the worker has been destroyed by then. work must not touch anything the caller owns.
    template<typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        std::shared_ptr<Link> link = m_link;
        start([link, work = std::move(work), done = std::move(done)]() mutable {
            if (!link->wanted())
                return;
            Result result = work();
            const std::lock_guard<std::mutex> lock(link->mutex);
            if (!link->worker)
                return;
            QMetaObject::invokeMethod(
                link->worker,
                [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
                Qt::QueuedConnection);
        });
    }

    // Drops the jobs not yet begun and waits for those running, of every worker, until the
    // deadline. True when none runs any more. Runs by itself as the application object ends.
    static bool finishAll(QDeadlineTimer deadline);
    // Waits until every job started, of every worker, has ended, dropping none. True when none
    // runs any more; a result a job handed back is then waiting in its worker's event queue.
    static bool waitForAll(QDeadlineTimer deadline);

private:
    // Shared with every job started: tells whether the worker still exists to be posted to.
    struct Link
    {
        std::mutex mutex;
        DetachedWorker *worker = nullptr;

        bool wanted()
        {
            const std::lock_guard<std::mutex> lock(mutex);
            return worker != nullptr;
        }
    };

    static void start(std::function<void()> job);

    std::shared_ptr<Link> m_link;
};

} // namespace Tavelin
