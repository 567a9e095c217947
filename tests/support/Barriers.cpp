/*
 * Lets asynchronous work settle before a test checks results. handlePostedEvents posts a marker
 * event at the lowest priority and spins the event loop until it is delivered.
 * finishBackgroundWork waits under one shared deadline for thread pools owned by the application,
 * then the global pool, then detached workers. It then drains posted events so results those
 * workers queued are handled.
 */
#include "Barriers.h"

#include "platform/DetachedWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <climits>

namespace Tavelin::Testing {

namespace {

class Marker : public QObject
{
public:
    bool reached = false;

protected:
    bool event(QEvent *event) override
    {
        // Only the User event marks the barrier; every other event goes to QObject as usual.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        reached = true;
        return true;
    }
};

} // namespace

bool handlePostedEvents(int timeoutMs)
{
    Marker marker;
    // Posted events are handled by priority, in the order posted within one: the lowest
    // priority puts the marker behind everything already waiting.
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), INT_MIN);
    return QTest::qWaitFor([&marker] { return marker.reached; }, timeoutMs);
}

bool finishBackgroundWork(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Clamped at zero so that, once the deadline passes, each later wait gets no time instead of a
    // negative value.
    const auto remaining = [&deadline] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    bool finished = true;
    const QList<QThreadPool *> pools = QCoreApplication::instance()->findChildren<QThreadPool *>();
    for (QThreadPool *pool : pools)
        finished = pool->waitForDone(remaining()) && finished;
    finished = QThreadPool::globalInstance()->waitForDone(remaining()) && finished;
    finished = DetachedWorker::waitForAll(deadline) && finished;
    // Events are drained last because finishing workers may have just posted results to the main
    // thread.
    return handlePostedEvents(remaining()) && finished;
}

} // namespace Tavelin::Testing
