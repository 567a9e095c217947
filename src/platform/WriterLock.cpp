#include "platform/WriterLock.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Tavelin {

namespace {

void pause(long nanoseconds)
{
    const timespec interval{0, nanoseconds};
    ::nanosleep(&interval, nullptr);
}

} // namespace

WriterLock::WriterLock(const QString &lockPath, int waitMs)
{
    // Never follows a link, never waits in open() (a FIFO put in its place).
    m_fd = ::open(QFile::encodeName(lockPath).constData(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (deadline.hasExpired())
            return;
        // Writers hold it for the time of one small write: a millisecond apart is plenty.
        pause(1000 * 1000);
    }
}

WriterLock::~WriterLock()
{
    // Closing the descriptor lets go of the lock. The file stays: removing it would let two
    // writers lock two different files of the same name.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace Tavelin
