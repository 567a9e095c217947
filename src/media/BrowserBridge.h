#pragma once

#include "media/BrowserMediaRecord.h"
#include "platform/Clock.h"
#include "platform/DetachedWorker.h"

#include <QDBusMessage>
#include <QObject>
#include <QPointer>

#include <optional>

namespace Tavelin {

class RunningApplications;

// Follows the companion browser's record file: read when the browser announces a change on
// the session bus, and every two seconds as a safety net. Also carries commands back to it.
class BrowserBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr double PollInterval = 2.0;

    BrowserBridge(Clock &clock, const RunningApplications *applications, const QString &recordPath,
                  QObject *parent = nullptr);
    ~BrowserBridge() override;

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

    // The last record that passed the validity checks.
    std::optional<BrowserMediaRecord> record() const { return m_record; }
    // Reads the record file in the background and emits recordRead() once it is read. Asked
    // again while a read runs, it reads once more afterwards: a burst of change signals costs
    // at most one read in flight and one pending.
    void read();
    // A read has been asked for whose result is still to come.
    bool isReading() const { return m_reading; }
    // The poll: like read(), but a file that has not changed since the last read is not read
    // again (one stat on this thread), only checked for freshness.
    void poll();

    // Asks the browser process pid to perform a transport command; no reply is awaited.
    static void postCommand(qint32 pid, int command);

Q_SIGNALS:
    void recordRead();

private Q_SLOTS:
    void onSourceChanged(const QDBusMessage &message);

private:
    // What one stat of the record file tells (all zero when there is no file); an unchanged
    // stamp means an unchanged file.
    struct FileStamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stamp(const QString &path);
    // The stamp, when it is safely older than now: a rewrite within the file system's time
    // granularity could leave a younger one unchanged.
    static std::optional<FileStamp> trustedStamp(const QString &path);

    void readFinished(quint64 generation, const std::optional<FileStamp> &stamp,
                      const std::optional<BrowserMediaRecord> &record);
    void accept(const std::optional<BrowserMediaRecord> &decoded);
    bool isBrowserProcess(qint32 pid) const;

    Clock &m_clock;
    const RunningApplications *m_applications;
    QString m_recordPath;
    QPointer<ClockTimer> m_timer;
    bool m_observing = false;
    std::optional<BrowserMediaRecord> m_record;
    DetachedWorker *m_reader;
    bool m_reading = false;
    bool m_readAgain = false;
    // Bumped by stop(): a read started before it is not applied after it.
    quint64 m_generation = 0;
    // The file as last read, and what it decoded to.
    std::optional<FileStamp> m_readStamp;
    std::optional<BrowserMediaRecord> m_decoded;
};

} // namespace Tavelin
