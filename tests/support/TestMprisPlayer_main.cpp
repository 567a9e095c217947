// A scriptable MPRIS player for tests and benchmarks.
//
//   test-mpris-player NAME [DESKTOP_ENTRY] [--basic]
//
// --basic leaves out seeking, volume, shuffle and repeat.
// Owns org.mpris.MediaPlayer2.NAME on the session bus. Reads commands from standard input,
// one a line (see TestMprisPlayer::apply, plus "quit"), and answers each with "ok" or
// "unknown"; prints "ready" once on the bus and "called METHOD" for every call it receives.

#include "TestMprisPlayer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

using Tavelin::Testing::TestMprisPlayer;

namespace {

void say(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const bool basic = arguments.removeAll(QStringLiteral("--basic")) > 0;
    if (arguments.size() < 2) {
        std::fputs("usage: test-mpris-player NAME [DESKTOP_ENTRY] [--basic]\n", stderr);
        return 2;
    }
    TestMprisPlayer player(arguments.at(1), arguments.value(2), basic);
    QObject::connect(&player, &TestMprisPlayer::called, &app, [](const QString &method) {
        say("called " + method.toUtf8());
    });
    if (!player.registerOnBus()) {
        std::fputs("test-mpris-player: cannot register on the session bus\n", stderr);
        return 1;
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            app.quit();
            return;
        }
        pending.append(chunk, count);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString command = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (command == QLatin1String("quit")) {
                app.quit();
                return;
            }
            say(player.apply(command) ? "ok" : "unknown");
        }
    });
    say("ready");
    return app.exec();
}
