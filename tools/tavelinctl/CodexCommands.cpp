/*
 * Implements the codex subcommand, which lists Codex projects with their latest local chat and pin
 * state, or asks Codex to open one project's latest chat. runCodex builds a PlatformContext from
 * the user's preferences and an xdg-open based UrlOpener and hands it to CodexProjects. It then
 * dispatches to listProjects or openProject.
 */
#include "Command.h"

#include "codex/CodexProjects.h"
#include "platform/PlatformContext.h"
#include "platform/Preferences.h"
#include "platform/UrlOpener.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace Tavelin::Ctl {

namespace {

// tavelinctl is not a GUI application, so QDesktopServices cannot open links here; start
// xdg-open the way it would, answering whether the desktop could be asked at all.
class XdgUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        // findExecutable searches PATH; without xdg-open the answer is false and nothing is
        // started. startDetached does not wait, so true only means the opener was launched, not
        // that the link was handled.
        const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        return !program.isEmpty() && QProcess::startDetached(program, {url.toString(QUrl::FullyEncoded)});
    }
};

QJsonValue optionalText(const std::optional<QString> &text)
{
    // An absent value becomes JSON null, so every project object carries the same keys.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject projectObject(const CodexProject &project, bool pinned)
{
    return {{QStringLiteral("id"), project.id},
            {QStringLiteral("name"), project.name},
            {QStringLiteral("path"), project.path},
            {QStringLiteral("threadID"), optionalText(project.threadID)},
            {QStringLiteral("threadTitle"), optionalText(project.threadTitle)},
            {QStringLiteral("pinned"), pinned}};
}

void printProject(QTextStream &out, const CodexProject &project, bool pinned)
{
    // Pinned projects are marked with "* ", and the others are indented by two spaces so names
    // stay aligned.
    out << (pinned ? "* " : "  ") << project.name << " [" << project.id << ']';
    if (!project.path.isEmpty())
        out << "  " << project.path;
    if (project.threadID)
        out << "\n    latest chat: " << project.threadTitle.value_or(QString()) << " [" << *project.threadID << ']';
    else
        out << "\n    no local chat";
    out << '\n';
}

// The list is read in the background and published through the event loop.
void refreshAndWait(CodexProjects &codex)
{
    QEventLoop loop;
    // The connection is made before refresh is called. The loop has no timeout: it returns only
    // once refreshed is emitted.
    QObject::connect(&codex, &CodexProjects::refreshed, &loop, &QEventLoop::quit);
    codex.refresh();
    loop.exec();
}

int listProjects(Invocation &call, CodexProjects &codex)
{
    refreshAndWait(codex);
    if (codex.error()) {
        call.err << *codex.error() << '\n';
        return Failure;
    }
    QJsonArray rows;
    for (const CodexProject &project : codex.projects()) {
        // Pins are looked up by id in the set CodexProjects holds after the refresh.
        const bool pinned = codex.pinned().contains(project.id);
        if (call.json)
            rows.append(projectObject(project, pinned));
        else
            printProject(call.out, project, pinned);
    }
    // In JSON mode an empty list prints [] rather than the text message.
    if (call.json)
        call.printJson(QJsonDocument(rows));
    else if (codex.projects().isEmpty())
        call.out << "No Codex projects.\n";
    return Success;
}

int openProject(Invocation &call, CodexProjects &codex, const QString &id)
{
    // Only the id is filled in; open receives a project with every other field at its default.
    CodexProject project;
    project.id = id;
    if (!codex.open(project)) {
        // When open fails without setting an error, an empty line is printed.
        call.err << codex.error().value_or(QString()) << '\n';
        return Failure;
    }
    if (call.json)
        call.printJson(QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("opened"), true}}));
    else
        call.out << "Asked Codex to open the latest chat of " << id << ".\n";
    return Success;
}

int runCodex(Invocation &call)
{
    const bool listing = call.arguments.isEmpty();
    // The caller has already stripped --json, so listing means no arguments at all, and opening
    // needs exactly "open" and an id.
    const bool opening = call.arguments.size() == 2 && call.arguments.first() == QLatin1String("open");
    if (!listing && !opening) {
        call.err << "usage: tavelinctl codex [--json]\n       tavelinctl codex open PROJECT_ID\n";
        return UsageError;
    }

    Preferences preferences(Preferences::defaultPath());
    XdgUrlOpener opener;
    // platform holds the addresses of preferences and opener. Both are declared before codex, so
    // they outlive it.
    PlatformContext platform;
    platform.preferences = &preferences;
    platform.urlOpener = &opener;
    CodexProjects codex(platform);
    return listing ? listProjects(call, codex) : openProject(call, codex, call.arguments.at(1));
}

} // namespace

QList<Command> codexCommands()
{
    return {{QStringLiteral("codex"),
             QStringLiteral("codex [open PROJECT_ID]  list Codex projects, their latest chats and pins; open one"),
             runCodex}};
}

} // namespace Tavelin::Ctl
