#include "media/ChildLifetime.h"

#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace Tavelin {

namespace {
constexpr int KillDelayMilliseconds = 2000;
}

void bindChildToThisProcess(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls belong.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent died before the death signal was armed.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

void stopSoon(QProcess &process)
{
    process.terminate();
    QTimer::singleShot(KillDelayMilliseconds, &process, [&process] { process.kill(); });
}

} // namespace Tavelin
