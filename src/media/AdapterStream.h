#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

namespace Tavelin {

// The long-running adapter child and the reading of its output: lines are delivered on the
// main thread as the bytes arrive, never by waiting for them.
class AdapterStream : public QObject
{
    Q_OBJECT
public:
    explicit AdapterStream(QObject *parent = nullptr);
    ~AdapterStream() override;

    // Launches program; started() or launchFailed() follows. Does nothing while a child runs.
    void start(const QString &program, const QStringList &arguments);
    // Terminates the child without reporting the end of its output.
    void stop();
    bool isRunning() const { return m_process != nullptr; }

Q_SIGNALS:
    void started();
    void launchFailed(const QString &description);
    // One line without its terminator. Empty lines are skipped.
    void lineRead(const QByteArray &line);
    // The child exited or closed its output.
    void ended();

private:
    void readAvailable();
    void deliverCompleteLines();
    void finish();
    void fail();
    QProcess *release();

    QPointer<QProcess> m_process;
    QByteArray m_buffer;
};

} // namespace Tavelin
