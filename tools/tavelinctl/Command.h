#pragma once

#include <QJsonDocument>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace Tavelin::Ctl {

// Exit codes shared by every subcommand.
enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

struct Invocation
{
    QStringList arguments; // after the subcommand name, without --json
    bool json = false;
    QTextStream &out;
    QTextStream &err;

    void printJson(const QJsonDocument &document) const { out << document.toJson(QJsonDocument::Indented); }
};

struct Command
{
    QString name;
    QString usage;
    std::function<int(Invocation &)> run;
};

// Each subsystem contributes its subcommands here.
QList<Command> preferenceCommands();
QList<Command> themeCommands();
QList<Command> artworkCommands();
QList<Command> menuBarCommands();
QList<Command> codexCommands();
QList<Command> mediaCommands();
QList<Command> controlCommands();

} // namespace Tavelin::Ctl
