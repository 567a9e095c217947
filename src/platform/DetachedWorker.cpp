#include "platform/DetachedWorker.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>

namespace Tavelin {

namespace {

// Jobs may block on a read for a long time: each gets a thread rather than queueing behind
// another, up to a bound no real use reaches.
constexpr int MostThreads = 64;

std::mutex poolMutex;
QThreadPool *jobPool = nullptr; // guarded by poolMutex; made on first use

void finishAtApplicationEnd()
{
    DetachedWorker::finishAll(QDeadlineTimer(DetachedWorker::ShutdownWaitMs));
}

QThreadPool &pool()
{
    const std::lock_guard<std::mutex> lock(poolMutex);
    if (!jobPool) {
        jobPool = new QThreadPool;
        jobPool->setMaxThreadCount(MostThreads);
        // A job still running when static objects are destroyed (a picture decoder inside an
        // image plugin) crashes the process on its way out.
        qAddPostRoutine(finishAtApplicationEnd);
    }
    return *jobPool;
}

QThreadPool *existingPool()
{
    const std::lock_guard<std::mutex> lock(poolMutex);
    return jobPool;
}

} // namespace

DetachedWorker::DetachedWorker(QObject *parent)
    : QObject(parent)
    , m_link(std::make_shared<Link>())
{
    m_link->worker = this;
}

DetachedWorker::~DetachedWorker()
{
    // A job posting its result holds the lock, so it can never post to a dead object;
    // an event already posted is dropped with this object.
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->worker = nullptr;
}

void DetachedWorker::start(std::function<void()> job)
{
    pool().start(std::move(job));
}

bool DetachedWorker::finishAll(QDeadlineTimer deadline)
{
    if (QThreadPool *jobs = existingPool())
        jobs->clear();
    return waitForAll(deadline);
}

bool DetachedWorker::waitForAll(QDeadlineTimer deadline)
{
    QThreadPool *jobs = existingPool();
    if (!jobs)
        return true;
    // Joined only once every job has ended: a read that hangs past the deadline keeps its
    // thread, and the pool with it, rather than blocking the process's end for ever.
    return jobs->waitForDone(deadline.isForever() ? -1 : int(std::max<qint64>(0, deadline.remainingTime())));
}

} // namespace Tavelin
