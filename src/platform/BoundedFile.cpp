/*
 * Reads a file another program writes, within limits. The path is opened without blocking, then
 * fstat on the opened descriptor checks that it is a regular file no larger than maxBytes. It then
 * reads until end of file and fails if more than maxBytes bytes arrive. The Descriptor wrapper
 * closes the descriptor on every return path.
 */
#include "platform/BoundedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavelin::BoundedFile {

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opening a FIFO for reading would wait for a writer; without O_NONBLOCK it never returns.
int openWithoutBlocking(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

Failure openFailure()
{
    // Reads errno, so it must run right after the failed open. ENOENT or ENOTDIR mean the path
    // does not exist; any other error, such as EACCES, counts as Unreadable.
    return errno == ENOENT || errno == ENOTDIR ? Failure::Missing : Failure::Unreadable;
}

} // namespace

Result read(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty())
        return Failure::Missing;
    const Descriptor file(openWithoutBlocking(path));
    if (file.get() < 0)
        return openFailure();
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Failure::Unreadable;
    if (!S_ISREG(status.st_mode))
        return Failure::NotRegular;
    if (status.st_size > maxBytes)
        return Failure::TooLarge;

    // The writer may grow the file while it is read: one byte past the limit tells.
    QByteArray bytes;
    // One byte more than fstat reported, so a file that grew since then fills the buffer and sends
    // the loop into the growth check instead of stopping at the old size.
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maxBytes)
                return Failure::TooLarge;
            // Grows to twice plus 4096, capped at maxBytes + 1. For example, with maxBytes 100 and
            // filled 11 the buffer becomes 101 bytes. Once those are full, the check above returns
            // TooLarge.
            bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, qint64(filled) * 2 + 4096)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failure::Unreadable;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes)
        return Failure::TooLarge;
    bytes.truncate(filled);
    return bytes;
}

bool isRegularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const Descriptor file(openWithoutBlocking(path));
    struct stat status {};
    // fstat runs only when open succeeded, and the descriptor is closed either way.
    return file.get() >= 0 && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace Tavelin::BoundedFile
