#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>

namespace Tavelin {

class ApplicationIcons;
class DetachedWorker;

// The icons of the applications behind discovered controls. Each is looked up once, off the
// main thread (reading desktop entries, the icon theme and image files can take a while), and
// then kept for as long as its process shows controls. One lookup runs at a time; a lookup that
// hangs holds up only the lookups after it, and never the end of this object or of the app.
class OverflowItemIcons : public QObject
{
    Q_OBJECT
public:
    explicit OverflowItemIcons(ApplicationIcons *source, QObject *parent = nullptr);
    ~OverflowItemIcons() override;

    // The icon of process `processId`'s application; null while it is being looked up or
    // when it has none.
    QImage icon(qint64 processId) const { return m_icons.value(processId); }
    // Looks up the processes not asked about yet, at `pixelSize`, and forgets the processes
    // that are no longer listed.
    void request(const QList<qint64> &processIds, int pixelSize);
    // Lookups asked for whose answer has not come back.
    int pending() const { return int(m_pending.size()); }

Q_SIGNALS:
    // An icon was found (not sent when a process has none).
    void found(qint64 processId);

private:
    void startNext();
    void finish(qint64 processId, int pixelSize, const QImage &image);

    ApplicationIcons *m_source;
    DetachedWorker *m_worker;
    QList<qint64> m_queue;
    bool m_looking = false;
    int m_pixelSize = 0;
    QHash<qint64, QImage> m_icons;
    QSet<qint64> m_asked;
    QSet<qint64> m_pending;
};

} // namespace Tavelin
