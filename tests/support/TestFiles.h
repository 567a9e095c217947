#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavelin::Testing {

// Writes `bytes` to `path`, making its folders first; fails the running test if it cannot.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Makes a FIFO at `path`, making its folders first.
inline bool makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Whether work() returns within a second while `fifos` have no writer. When it does not, a
// writer comes and goes on each FIFO so that a reader stuck in open() or read() is let go and
// the test fails instead of hanging.
template<typename Work>
bool returnsWhileFifosWait(Work work, const QStringList &fifos)
{
    std::future<void> done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        for (const QString &fifo : fifos) {
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    }
    return false;
}

} // namespace Tavelin::Testing
