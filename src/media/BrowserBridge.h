#pragma once

#include "media/BrowserMediaRecord.h"
#include "platform/Clock.h"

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
    // Reads the record file now and emits recordRead().
    void read();

    // Asks the browser process pid to perform a transport command; no reply is awaited.
    static void postCommand(qint32 pid, int command);

Q_SIGNALS:
    void recordRead();

private Q_SLOTS:
    void onSourceChanged(const QDBusMessage &message);

private:
    bool isBrowserProcess(qint32 pid) const;

    Clock &m_clock;
    const RunningApplications *m_applications;
    QString m_recordPath;
    QPointer<ClockTimer> m_timer;
    bool m_observing = false;
    std::optional<BrowserMediaRecord> m_record;
};

} // namespace Tavelin
