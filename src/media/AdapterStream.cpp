/*
 * Runs one adapter child at a time and turns its standard output into lines. Bytes collect in a
 * buffer, each complete line is emitted as lineRead, and at exit any unterminated tail is emitted
 * before ended. release() detaches the current child so that none of its later signals reach this
 * object, and the destructor kills every child still owned.
 */
#include "media/AdapterStream.h"

#include "media/ChildLifetime.h"

namespace Tavelin {

namespace {

// Stops a child that is no longer wanted and deletes it once it has gone, without blocking.
void dispose(QProcess *process)
{
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Deletion waits for the exit, so the process object outlives the signals of its own
    // termination.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    stopSoon(*process);
}

// Strips one \n and then one \r, so both LF and CRLF endings come off: "a\r\n" becomes "a".
QByteArray withoutTerminator(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

AdapterStream::AdapterStream(QObject *parent)
    : QObject(parent)
{
}

AdapterStream::~AdapterStream()
{
    release();
    // The current child and any still on their way out after stop().
    for (QProcess *process : findChildren<QProcess *>()) {
        // Disconnected first so that killing the child calls nothing back during destruction.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

void AdapterStream::start(const QString &program, const QStringList &arguments)
{
    if (m_process)
        return;
    m_buffer.clear();
    m_process = new QProcess(this);
    // Standard error is discarded, so only standard output ever fills the buffer.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    bindChildToThisProcess(*m_process);
    connect(m_process, &QProcess::started, this, &AdapterStream::started);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &AdapterStream::readAvailable);
    connect(m_process, &QProcess::finished, this, &AdapterStream::finish);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail();
    });
    m_process->start(program, arguments);
}

void AdapterStream::stop()
{
    if (QProcess *process = release())
        dispose(process);
}

QProcess *AdapterStream::release()
{
    QProcess *process = m_process;
    m_process = nullptr;
    m_buffer.clear();
    if (process)
        process->disconnect(this);
    return process;
}

void AdapterStream::readAvailable()
{
    if (!m_process)
        return;
    m_buffer.append(m_process->readAllStandardOutput());
    deliverCompleteLines();
}

void AdapterStream::deliverCompleteLines()
{
    qsizetype start = 0;
    QPointer<AdapterStream> alive(this);
    QPointer<QProcess> reading = m_process;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArray line = withoutTerminator(m_buffer.mid(start, end - start));
        start = end + 1;
        if (!line.isEmpty())
            Q_EMIT lineRead(line);
        // A receiver may have stopped the stream (or deleted it) while handling the line.
        if (!alive || m_process != reading || !reading)
            return;
    }
    // Only the consumed prefix is dropped and a partial line waits for more bytes: "ab\ncd" emits
    // "ab" and leaves "cd".
    m_buffer.remove(0, start);
}

void AdapterStream::finish()
{
    if (!m_process)
        return;
    // Output still unread at exit is taken in first, and a receiver may stop the stream while
    // handling it, hence the second check.
    readAvailable();
    if (!m_process)
        return;
    // The last line may lack its terminator.
    const QByteArray rest = withoutTerminator(m_buffer);
    QProcess *process = release();
    process->deleteLater();
    if (!rest.isEmpty()) {
        QPointer<AdapterStream> alive(this);
        Q_EMIT lineRead(rest);
        // If a receiver restarted the stream during the last line, ended is not emitted for the
        // old child.
        if (!alive || m_process)
            return;
    }
    Q_EMIT ended();
}

void AdapterStream::fail()
{
    if (!m_process)
        return;
    const QString description = m_process->errorString();
    release()->deleteLater();
    Q_EMIT launchFailed(description);
}

} // namespace Tavelin
