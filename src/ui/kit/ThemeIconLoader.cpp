/*
 * Hands out theme icons by name list and size from a cache, and runs the lookups one at a time on
 * a DetachedWorker. icon() answers from m_icons when it can. Otherwise it records the key in
 * m_asked so that repeated asks queue only one lookup. startNext() takes the oldest request, and
 * its reply handler caches the image, frees the key, emits loaded and starts the next one, so the
 * queue drains in order.
 */
#include "ui/kit/ThemeIconLoader.h"

#include "platform/ApplicationIcons.h"
#include "platform/DetachedWorker.h"

#include <algorithm>

namespace Tavelin {

ThemeIconLoader::ThemeIconLoader(const ApplicationIcons *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_worker(new DetachedWorker(this))
    , m_icons(KeptBytes)
{
}

// A lookup still running finishes unheard: the worker never waits for it.
ThemeIconLoader::~ThemeIconLoader() = default;

QString ThemeIconLoader::keyOf(const QStringList &names, int pixelSize)
{
    // Size first, then names joined by newlines: [a, b] at 16 gives "16\na\nb", so the same names
    // at another size get a separate entry.
    return QString::number(pixelSize) + QLatin1Char('\n') + names.join(QLatin1Char('\n'));
}

std::optional<QImage> ThemeIconLoader::icon(const QStringList &names, int pixelSize)
{
    // Unusable input gets a null image rather than nullopt, so nothing is queued and no loaded
    // signal follows.
    if (!m_source || names.isEmpty() || pixelSize <= 0)
        return QImage();
    const QString key = keyOf(names, pixelSize);
    if (const QImage *kept = m_icons.object(key))
        return *kept;
    if (!m_asked.contains(key)) {
        m_asked.insert(key);
        m_queue.append({names, pixelSize});
        startNext();
    }
    return std::nullopt;
}

void ThemeIconLoader::startNext()
{
    if (m_looking || m_queue.isEmpty())
        return;
    m_looking = true;
    const Request request = m_queue.takeFirst();
    const ApplicationIcons *source = m_source;
    m_worker->run<QImage>([source, request] { return source->themeIcon(request.names, request.pixelSize); },
                          [this, request](const QImage &image) {
                              m_looking = false;
                              const QString key = keyOf(request.names, request.pixelSize);
                              m_asked.remove(key);
                              // A null image has size 0, and costing it at least 1 keeps the
                              // "theme has none" answer as a real entry. Capping at KeptBytes lets
                              // even one oversized image in, since QCache refuses an object
                              // costing more than its maximum.
                              const qsizetype bytes = std::max<qsizetype>(1, image.sizeInBytes());
                              m_icons.insert(key, new QImage(image), int(std::min<qsizetype>(bytes, KeptBytes)));
                              Q_EMIT loaded(request.names, request.pixelSize);
                              startNext();
                          });
}

} // namespace Tavelin
