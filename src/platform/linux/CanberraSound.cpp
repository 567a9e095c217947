/*
 * Plays sound-theme events through one libcanberra context that is created on first use on a pool
 * thread and guarded by a mutex. A failed creation is remembered, so later calls return at once.
 */
#include "platform/linux/CanberraSound.h"

#include <QMutexLocker>
#include <QThreadPool>

#include <canberra.h>

namespace Tavelin {

CanberraSound::CanberraSound() = default;

CanberraSound::~CanberraSound()
{
    // Waits up to two seconds for queued playback tasks, which use this object, before the context
    // is destroyed under the same lock.
    QThreadPool::globalInstance()->waitForDone(2000);
    QMutexLocker lock(&m_mutex);
    if (m_context)
        ca_context_destroy(m_context);
}

QByteArray CanberraSound::eventId(const QString &name)
{
    if (name == QLatin1String("Glass"))
        return QByteArrayLiteral("complete");
    return name.toLower().toUtf8();
}

void CanberraSound::play(const QString &name)
{
    const QByteArray event = eventId(name);
    QThreadPool::globalInstance()->start([this, event] {
        QMutexLocker lock(&m_mutex);
        if (m_failed)
            return;
        // The context is made by the first playback. When that fails, m_failed stops every later
        // attempt instead of retrying.
        if (!m_context && ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            m_failed = true;
            return;
        }
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Tavelin", CA_PROP_APPLICATION_ID,
                                "org.tavelin.app", nullptr);
        ca_context_play(m_context, 0, CA_PROP_EVENT_ID, event.constData(), CA_PROP_EVENT_DESCRIPTION,
                        "Focus session complete", nullptr);
    });
}

} // namespace Tavelin
