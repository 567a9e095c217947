#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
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

// A writer comes and goes on each FIFO: a reader waiting in open() or read() on it returns.
inline void letFifoReadersGo(const QStringList &fifos)
{
    for (const QString &fifo : fifos) {
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
}

// Whether work() returns without ever standing still for a second while `fifos` have no
// writer; work that loops counts its rounds in `progress`. When it stalls, a writer comes and
// goes on each FIFO so that a reader stuck in open() or read() is let go and the test fails
// instead of hanging.
template<typename Work>
bool returnsWhileFifosWait(Work work, const QStringList &fifos, const std::atomic<int> *progress = nullptr)
{
    std::future<void> done = std::async(std::launch::async, std::move(work));
    int seen = -1;
    while (done.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        if (progress && progress->load() != seen) {
            seen = progress->load();
            continue;
        }
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            letFifoReadersGo(fifos);
        return false;
    }
    return true;
}

// Whether work(), run on this thread (the GUI thread, for drawing), returns within `limit`
// while `fifos` have no writer. When it does not, a watchdog has a writer come and go on each
// FIFO until it returns, so that a reader stuck in open() or read() is let go and the test
// fails instead of hanging.
template<typename Work>
bool returnsHereWhileFifosWait(Work work, const QStringList &fifos,
                               std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    std::atomic<bool> released = false;
    std::thread watchdog([&] {
        if (done.wait_for(limit) == std::future_status::ready)
            return;
        released = true;
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            letFifoReadersGo(fifos);
    });
    work();
    finished.set_value();
    watchdog.join();
    return !released;
}

// Keeps swapping `path` between a regular file holding `bytes` and a FIFO, as fast as it can,
// until destroyed: a reader that looks at the file before opening it loses that race.
class FileFifoSwapper
{
public:
    FileFifoSwapper(const QString &path, const QByteArray &bytes)
        : m_path(path)
        , m_other(path + QStringLiteral(".swap"))
    {
        writeFile(path, bytes);
        m_ready = makeFifo(m_other);
        m_thread = std::thread([this] {
            const QByteArray a = QFile::encodeName(m_path);
            const QByteArray b = QFile::encodeName(m_other);
            while (!m_stop.load())
                ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        });
    }
    ~FileFifoSwapper()
    {
        m_stop.store(true);
        m_thread.join();
    }
    bool ready() const { return m_ready; }
    QStringList paths() const { return {m_path, m_other}; }

private:
    QString m_path;
    QString m_other;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace Tavelin::Testing
