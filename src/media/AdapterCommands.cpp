/*
 * Launches one child process per command and keeps it in m_running until it ends. Each child's
 * outcome becomes the refused or launchFailed signal plus the optional callback. forget is the
 * exit path both for a child that finished and for one that failed to start. terminateAll instead
 * hands the remaining children to stopSoon, and each deletes itself once it finishes.
 */
#include "media/AdapterCommands.h"

#include "media/ChildLifetime.h"

namespace Tavelin {

AdapterCommands::AdapterCommands(QObject *parent)
    : QObject(parent)
{
}

AdapterCommands::~AdapterCommands()
{
    // Children are reached through parent ownership rather than through this list, which also
    // covers those that terminateAll already released.
    m_running.clear();
    // Running children and those still on their way out after terminateAll().
    for (QProcess *process : findChildren<QProcess *>()) {
        // Disconnecting first keeps the finished handlers, which use this object, from running
        // while it is being destroyed.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

void AdapterCommands::send(const QString &program, const QStringList &arguments, std::function<void(bool)> finished)
{
    auto *process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    bindChildToThisProcess(*process);
    connect(process, &QProcess::finished, this, [this, process, finished](int exitCode, QProcess::ExitStatus status) {
        forget(process);
        // A crash or any non-zero exit code counts as refused.
        const bool accepted = status == QProcess::NormalExit && exitCode == 0;
        if (!accepted)
            Q_EMIT refused();
        if (finished)
            finished(accepted);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process, finished](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        const QString description = process->errorString();
        forget(process);
        Q_EMIT launchFailed(description);
        if (finished)
            finished(false);
    });
    m_running.append(process);
    process->start(program, arguments);
}

void AdapterCommands::terminateAll()
{
    // The list is emptied before stopping anything, so runningCount() reads zero at once.
    const QList<QProcess *> running = std::exchange(m_running, {});
    for (QProcess *process : running) {
        process->disconnect(this);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        stopSoon(*process);
    }
}

void AdapterCommands::forget(QProcess *process)
{
    m_running.removeOne(process);
    process->disconnect(this);
    process->deleteLater();
}

} // namespace Tavelin
