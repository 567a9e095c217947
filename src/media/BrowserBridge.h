#pragma once

#include "media/BrowserMediaRecord.h"
#include "platform/Clock.h"
#include "platform/DetachedWorker.h"

#include <QDBusMessage>
#include <QObject>
#include <QPointer>

#include <optional>

namespace Tavelin {

class RecordFileWatch;
class RunningApplications;

// Follows the companion browser's record file: read when the browser announces a change on
// the session bus and when the file system reports a change of the file. Only where the file
// system gives no notifications is the file polled every two seconds instead. A record that the
// browser stops refreshing drops out at the moment it goes stale, by one timer set for then.
// Also carries commands back to the browser.
class BrowserBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr double PollInterval = 2.0;

    BrowserBridge(Clock &clock, const RunningApplications *applications, const QString &recordPath,
                  QObject *parent = nullptr);
    ~BrowserBridge() override;

    // Off, the file is polled as on a file system without notifications. Set before start().
    void setFileNotificationsEnabled(bool enabled) { m_fileNotificationsEnabled = enabled; }

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Whether the two-second poll runs (notifications for the file are not available).
    bool isPolling() const;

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
    void startPolling();
    // Sets the one timer for the next moment the decoded record's validity changes by age
    // alone: when it goes stale, or when a record from the near future comes within reach.
    void scheduleValidityChange();

    Clock &m_clock;
    const RunningApplications *m_applications;
    QString m_recordPath;
    bool m_running = false;
    bool m_fileNotificationsEnabled = true;
    RecordFileWatch *m_fileWatch;
    QPointer<ClockTimer> m_pollTimer;
    QPointer<ClockTimer> m_validityTimer;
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
