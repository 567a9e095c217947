#pragma once

#include <QObject>

class QSocketNotifier;

namespace Tavelin {

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit, so the exit sequence stops the
// helper processes instead of leaving them behind.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    static void handle(int signal);
    static int s_pipe[2];
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Tavelin
