/*
 * Runs the strip application as a child process with accessibility forced on under the X11
 * platform, and gathers its standard output into `lines`. start() waits for the "ready" line and
 * then turns the "button" lines read so far into `frames`. waitForLine() is the only place output
 * is read, so `lines` grows only while a wait is running. stop() ends the process.
 */
#include "StripApplication.h"

#include <QCoreApplication>
#include <QTest>

#include <csignal>

namespace Tavelin::Testing {

bool StripApplication::start(const QStringList &names, const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are set over the test's own environment, so they win over whatever the test
    // was started with.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(program.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/accessible-strip-app")
                                    : program,
                  names);
    // Only the lines that had arrived by the time "ready" was seen are parsed for frames.
    if (!waitForLine(QStringLiteral("ready")))
        return false;
    for (const QString &line : std::as_const(lines)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        // For example "button Alpha 0 0 80 30" becomes frames["Alpha"] = QRectF(0, 0, 80, 30); a
        // line with any other word count is skipped.
        if (parts.size() == 6 && parts.first() == QLatin1String("button"))
            frames.insert(parts.at(1), QRectF(parts.at(2).toDouble(), parts.at(3).toDouble(), parts.at(4).toDouble(),
                                              parts.at(5).toDouble()));
    }
    return true;
}

bool StripApplication::waitForLine(const QString &wanted, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            while (process.canReadLine())
                lines.append(QString::fromUtf8(process.readLine()).trimmed());
            return lines.contains(wanted);
        },
        timeoutMs);
}

void StripApplication::signal(int number)
{
    ::kill(pid_t(process.processId()), number);
}

void StripApplication::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Resumes a process that a test may have stopped through signal() before killing it, then
    // waits up to five seconds.
    signal(SIGCONT);
    process.kill();
    process.waitForFinished(5000);
}

} // namespace Tavelin::Testing
