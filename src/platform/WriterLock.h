#pragma once

#include <QString>

namespace Tavelin {

// An advisory lock (flock) on a file beside the one being written, held for the life of the
// object, so that writers of that file in any process take turns. The kernel lets go of it
// when its holder dies, so a crashed writer never blocks the next one. A holder that keeps it
// for longer than the wait given is not waited for: the write goes ahead without the lock.
class WriterLock
{
public:
    static constexpr int DefaultWaitMs = 2000;

    explicit WriterLock(const QString &lockPath, int waitMs = DefaultWaitMs);
    ~WriterLock();
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    bool isHeld() const { return m_held; }

    // The lock file kept beside a file that several programs write.
    static QString pathFor(const QString &filePath) { return filePath + QStringLiteral(".lock"); }

private:
    int m_fd = -1;
    bool m_held = false;
};

} // namespace Tavelin
