/*
 * Entry point of tavelinctl. It gathers the commands from every group and strips the global
 * `--json` flag. It then hands the remaining arguments to the command named by the first argument,
 * passing output and error streams through an `Invocation`.
 */
#include "Command.h"

#include <QCoreApplication>

using namespace Tavelin::Ctl;

namespace {

QList<Command> allCommands()
{
    // This order sets both the order of the usage listing and the lookup order, so the first
    // command with a given name wins.
    QList<Command> commands;
    commands += preferenceCommands();
    commands += themeCommands();
    commands += artworkCommands();
    commands += menuBarCommands();
    commands += codexCommands();
    commands += mediaCommands();
    commands += controlCommands();
    return commands;
}

void printUsage(QTextStream &stream, const QList<Command> &commands)
{
    stream << "usage: tavelinctl COMMAND [ARGUMENTS] [--json]\n\ncommands:\n";
    for (const Command &command : commands)
        stream << "  " << command.usage << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavelinctl"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList arguments = app.arguments().mid(1);
    // `--json` is removed wherever it appears, so commands never see it. This also happens before
    // the help check, so `--json` alone counts as no arguments.
    const bool json = arguments.removeAll(QStringLiteral("--json")) > 0;
    const QList<Command> commands = allCommands();
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("help")) {
        // With no arguments, usage goes to stderr with UsageError; an explicit help request prints
        // it to stdout and succeeds.
        printUsage(arguments.isEmpty() ? err : out, commands);
        return arguments.isEmpty() ? UsageError : Success;
    }

    // The name is taken off so the command receives only its own arguments.
    const QString name = arguments.takeFirst();
    for (const Command &command : commands) {
        if (command.name == name) {
            Invocation invocation{arguments, json, out, err};
            return command.run(invocation);
        }
    }
    err << "tavelinctl: unknown command '" << name << "'\n";
    printUsage(err, commands);
    return UsageError;
}
