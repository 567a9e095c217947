#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavelin::Testing {

// Drives the virtual desktop of the test session like a person would: through the real
// xdotool and gdbus programs.
class DesktopDriver
{
public:
    // Runs a program and returns its standard output; no value when it fails.
    static std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs = 10000);

    // Moves the pointer as a mouse would, so that programs watching device motion see it.
    static bool movePointer(int x, int y);
    // xdotool's arguments for that move. Its absolute move alone warps the pointer, which no
    // input device reports as motion: land one pixel beside the target and take the last step
    // the way a mouse does (through XTest).
    static QStringList moveArguments(int x, int y);
    static bool click(int x, int y);
    // The X window ids of visible windows whose title is exactly `title`.
    static QStringList visibleWindows(const QString &title);
    static std::optional<QRect> windowGeometry(const QString &windowId);
};

} // namespace Tavelin::Testing
