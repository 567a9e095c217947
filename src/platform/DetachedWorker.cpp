#include "platform/DetachedWorker.h"

namespace Tavelin {

DetachedWorker::DetachedWorker(QObject *parent)
    : QObject(parent)
    , m_link(std::make_shared<Link>())
{
    m_link->worker = this;
}

DetachedWorker::~DetachedWorker()
{
    // A thread posting its result holds the lock, so it can never post to a dead object;
    // an event already posted is dropped with this object.
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->worker = nullptr;
}

} // namespace Tavelin
