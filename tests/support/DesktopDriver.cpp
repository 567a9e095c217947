/*
 * Drives the pointer and reads windows by running xdotool as a child process. Every call goes
 * through run, which blocks until the program exits and turns a timeout, a crash or a nonzero exit
 * code into no result.
 */
#include "DesktopDriver.h"

#include <QProcess>
#include <QRegularExpression>

namespace Tavelin::Testing {

std::optional<QString> DesktopDriver::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList DesktopDriver::moveArguments(int x, int y)
{
    // Starts one pixel beside the target and takes a one-pixel relative step onto it: x=500 starts
    // at 499 and steps +1, while x=0 starts at 1 and steps -1.
    const int from = x > 0 ? x - 1 : x + 1;
    // The -- keeps xdotool from reading a negative step such as -1 as an option.
    return {QStringLiteral("mousemove"), QString::number(from), QString::number(y), QStringLiteral("mousemove_relative"),
            QStringLiteral("--"), QString::number(x - from), QStringLiteral("0")};
}

bool DesktopDriver::movePointer(int x, int y)
{
    return run(QStringLiteral("xdotool"), moveArguments(x, y)).has_value();
}

bool DesktopDriver::click(int x, int y)
{
    // xdotool chains commands in one invocation, so the click comes after both moves.
    return run(QStringLiteral("xdotool"), moveArguments(x, y) + QStringList{QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

QStringList DesktopDriver::visibleWindows(const QString &title)
{
    // Anchored and escaped so that the title matches literally and in full, not as a pattern or a
    // substring.
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$');
    const std::optional<QString> output =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern});
    if (!output)
        return {};
    // xdotool prints one window id per line; a failed run gives an empty list.
    return output->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::optional<QRect> DesktopDriver::windowGeometry(const QString &windowId)
{
    const std::optional<QString> output =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    if (!output)
        return std::nullopt;
    int values[4] = {};
    const char *names[4] = {"X", "Y", "WIDTH", "HEIGHT"};
    // The --shell output has lines such as X=10 and WIDTH=800. All four must be present, or the
    // whole result is absent.
    for (int i = 0; i < 4; ++i) {
        const QRegularExpression line(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(names[i])),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(*output);
        if (!match.hasMatch())
            return std::nullopt;
        values[i] = match.captured(1).toInt();
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

} // namespace Tavelin::Testing
