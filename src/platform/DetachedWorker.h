#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Tavelin {

// Runs work that may block on something outside the app (a file, a database) on a thread of
// its own that nobody ever waits for, and hands the result back on this object's thread.
// Destroying the worker never waits: a read still blocked then finishes, or not, unheard.
class DetachedWorker : public QObject
{
    Q_OBJECT
public:
    explicit DetachedWorker(QObject *parent = nullptr);
    ~DetachedWorker() override;

    // work() runs on a new thread; done(result) runs later on this object's thread, unless
    // the worker has been destroyed by then. work must not touch anything the caller owns.
    template<typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        std::shared_ptr<Link> link = m_link;
        std::thread([link, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            const std::lock_guard<std::mutex> lock(link->mutex);
            if (!link->worker)
                return;
            QMetaObject::invokeMethod(
                link->worker,
                [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
                Qt::QueuedConnection);
        }).detach();
    }

private:
    // Shared with every thread started: tells whether the worker still exists to be posted to.
    struct Link
    {
        std::mutex mutex;
        DetachedWorker *worker = nullptr;
    };
    std::shared_ptr<Link> m_link;
};

} // namespace Tavelin
