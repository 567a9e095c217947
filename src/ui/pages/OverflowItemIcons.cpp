#include "ui/pages/OverflowItemIcons.h"

#include "platform/ApplicationIcons.h"

namespace Tavelin {

OverflowItemIcons::OverflowItemIcons(ApplicationIcons *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
    // One lookup at a time, behind anything the user waits for.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
}

OverflowItemIcons::~OverflowItemIcons()
{
    // Lookups still queued are dropped; the one running finishes before the source may go.
    m_pool.clear();
    m_pool.waitForDone();
}

void OverflowItemIcons::request(const QList<qint64> &processIds, int pixelSize)
{
    if (!m_source || pixelSize <= 0)
        return;
    if (pixelSize != m_pixelSize) {
        // A new screen scale: every icon is drawn again at the new size.
        m_pool.clear();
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
        ApplicationIcons *source = m_source;
        m_pool.start([this, source, processId, pixelSize] {
            const QImage image = source->icon(processId, pixelSize);
            // Delivered unless this object is gone by then (its destructor waits for the run).
            QMetaObject::invokeMethod(
                this, [this, processId, pixelSize, image] { finish(processId, pixelSize, image); }, Qt::QueuedConnection);
        });
    }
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
