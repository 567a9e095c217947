/*
 * Drives the test-mpris-player program over its standard input and output, with its standard error
 * forwarded to the test's. readOutput() splits the output into lines: "ready" sets a flag, "ok"
 * and "unknown" count answers, and "called" lines are kept in order. command() writes one line and
 * waits for one more answer. waitForCall() and lastCall() search the recorded calls, newest first.
 */
#include "TestMprisPlayerProcess.h"

#include <QTest>

namespace Tavelin::Testing {

TestMprisPlayerProcess::TestMprisPlayerProcess(QObject *parent)
    : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &TestMprisPlayerProcess::readOutput);
}

TestMprisPlayerProcess::~TestMprisPlayerProcess()
{
    quit();
}

QString TestMprisPlayerProcess::program()
{
    return qEnvironmentVariable("TAVELIN_BUILD_DIR") + QLatin1String("/tests/test-mpris-player");
}

bool TestMprisPlayerProcess::start(const QString &name, const QString &desktopEntry, bool basic)
{
    QStringList arguments{name};
    if (!desktopEntry.isEmpty())
        arguments.append(desktopEntry);
    if (basic)
        arguments.append(QStringLiteral("--basic"));
    m_process.start(program(), arguments);
    // Gives up early if the process exits before "ready"; the result is true only when "ready" was
    // seen.
    return QTest::qWaitFor([this] { return m_ready || m_process.state() == QProcess::NotRunning; }, 10000) && m_ready;
}

bool TestMprisPlayerProcess::command(const QString &command)
{
    // Answers are counted, not matched: after 3 answers a command waits until there are 4, and
    // "unknown" counts as well.
    const int expected = m_answers + 1;
    m_process.write(command.toUtf8() + '\n');
    return waitForAnswers(expected);
}

bool TestMprisPlayerProcess::waitForCall(const QString &method, int timeoutMs)
{
    return QTest::qWaitFor([&] { return !lastCall(method).isNull(); }, timeoutMs);
}

QString TestMprisPlayerProcess::lastCall(const QString &method) const
{
    for (auto call = m_calls.crbegin(); call != m_calls.crend(); ++call) {
        // A call without arguments gives an empty but non-null string, so waitForCall() can tell
        // it apart from no call at all, which is null.
        if (*call == method)
            return QStringLiteral("");
        if (call->startsWith(method + QLatin1Char(' ')))
            return call->mid(method.size() + 1);
    }
    return {};
}

void TestMprisPlayerProcess::quit()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("quit\n");
    // The process gets five seconds to leave on "quit" before it is killed.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void TestMprisPlayerProcess::readOutput()
{
    m_buffer.append(m_process.readAllStandardOutput());
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_buffer.left(end));
        // A partial last line stays in the buffer until the rest of it arrives.
        m_buffer.remove(0, end + 1);
        if (line == QLatin1String("ready"))
            m_ready = true;
        else if (line == QLatin1String("ok") || line == QLatin1String("unknown"))
            ++m_answers;
        else if (line.startsWith(QLatin1String("called ")))
            m_calls.append(line.mid(7));
    }
}

bool TestMprisPlayerProcess::waitForAnswers(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_answers >= count; }, timeoutMs);
}

} // namespace Tavelin::Testing
