#include "ui/pages/OverflowItemIcons.h"

#include "platform/ApplicationIcons.h"
#include "platform/DetachedWorker.h"

namespace Tavelin {

OverflowItemIcons::OverflowItemIcons(ApplicationIcons *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_worker(new DetachedWorker(this))
{
}

// A lookup still running finishes unheard: the worker never waits for it.
OverflowItemIcons::~OverflowItemIcons() = default;

void OverflowItemIcons::request(const QList<qint64> &processIds, int pixelSize)
{
    if (!m_source || pixelSize <= 0)
        return;
    if (pixelSize != m_pixelSize) {
        // A new screen scale: every icon is drawn again at the new size.
        m_queue.clear();
        m_icons.clear();
        m_asked.clear();
        m_pending.clear();
        m_pixelSize = pixelSize;
    }
    const QSet<qint64> listed(processIds.cbegin(), processIds.cend());
    m_asked.intersect(listed);
    m_pending.intersect(listed);
    for (auto it = m_icons.begin(); it != m_icons.end();)
        it = listed.contains(it.key()) ? std::next(it) : m_icons.erase(it);

    for (qint64 processId : listed) {
        if (processId <= 0 || m_asked.contains(processId))
            continue;
        m_asked.insert(processId);
        m_pending.insert(processId);
        m_queue.append(processId);
    }
    startNext();
}

void OverflowItemIcons::startNext()
{
    // Processes no longer listed are not looked up.
    while (!m_queue.isEmpty() && !m_pending.contains(m_queue.constFirst()))
        m_queue.removeFirst();
    if (m_looking || m_queue.isEmpty())
        return;
    m_looking = true;
    const qint64 processId = m_queue.takeFirst();
    const int pixelSize = m_pixelSize;
    ApplicationIcons *source = m_source;
    m_worker->run<QImage>([source, processId, pixelSize] { return source->icon(processId, pixelSize); },
                          [this, processId, pixelSize](const QImage &image) {
                              m_looking = false;
                              finish(processId, pixelSize, image);
                              startNext();
                          });
}

void OverflowItemIcons::finish(qint64 processId, int pixelSize, const QImage &image)
{
    // An answer for a process no longer listed, or for another size, is of no use.
    if (pixelSize != m_pixelSize || !m_pending.remove(processId))
        return;
    if (image.isNull())
        return;
    m_icons.insert(processId, image);
    Q_EMIT found(processId);
}

} // namespace Tavelin
