#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace Tavelin {

// Short-lived adapter children that each send one transport command. Several may run at
// once; each reports only whether the player refused it.
class AdapterCommands : public QObject
{
    Q_OBJECT
public:
    explicit AdapterCommands(QObject *parent = nullptr);
    ~AdapterCommands() override;

    // `finished` hears whether the player accepted it (not when terminated or not launched).
    void send(const QString &program, const QStringList &arguments, std::function<void(bool accepted)> finished = {});
    // Terminates every child still running, without reports.
    void terminateAll();
    qsizetype runningCount() const { return m_running.size(); }

Q_SIGNALS:
    void refused();
    void launchFailed(const QString &description);

private:
    void forget(QProcess *process);

    QList<QProcess *> m_running;
};

} // namespace Tavelin
