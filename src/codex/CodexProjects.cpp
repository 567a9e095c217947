#include "codex/CodexProjects.h"

#include "codex/CodexDatabase.h"
#include "codex/CodexDeepLink.h"
#include "platform/Preferences.h"
#include "platform/UrlOpener.h"

#include <QDir>

namespace Tavelin {

namespace {

const QString PinnedKey = QStringLiteral("pinnedCodexProjects");
const QString DatabaseFileName = QStringLiteral("state_5.sqlite");
const QString CannotOpenCodexMessage = QStringLiteral("Could not open Codex. Check that the desktop app is installed.");
const QString NoChatMessage = QStringLiteral("This project has no active local chat yet. Open a chat in Codex first.");

QUrl databaseFile()
{
    return QUrl::fromLocalFile(QDir(CodexDatabase::home().toLocalFile()).filePath(DatabaseFileName));
}

} // namespace

CodexProjects::CodexProjects(const PlatformContext &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
    if (m_platform.preferences)
        m_pinned = m_platform.preferences->stringList(PinnedKey).value_or(QStringList());
}

void CodexProjects::setPinned(const QStringList &pinned)
{
    if (m_platform.preferences)
        m_platform.preferences->setStringList(PinnedKey, pinned);
    if (m_pinned == pinned)
        return;
    m_pinned = pinned;
    Q_EMIT pinnedChanged();
}

QList<CodexProject> CodexProjects::favorites() const
{
    QList<CodexProject> result;
    for (const QString &id : m_pinned) {
        if (const CodexProject *project = find(id))
            result.append(*project);
    }
    return result;
}

void CodexProjects::refresh()
{
    const CodexDatabase::Result result = CodexDatabase::projects(databaseFile());
    if (const auto *failure = std::get_if<CodexError>(&result)) {
        setError(failure->message);
        return;
    }
    setProjects(std::get<QList<CodexProject>>(result));
    setError(std::nullopt);
}

void CodexProjects::toggle(const CodexProject &project)
{
    QStringList pins = m_pinned;
    if (pins.contains(project.id))
        pins.removeAll(project.id);
    else
        pins.append(project.id);
    setPinned(pins);
}

bool CodexProjects::open(const CodexProject &project)
{
    refresh();
    if (m_error)
        return false;

    // The chat may have changed in Codex since the row was shown: use the fresh entry.
    const CodexProject *current = find(project.id);
    const std::optional<QUrl> link =
        current && current->threadID ? CodexDeepLink::thread(*current->threadID) : std::nullopt;
    if (!link) {
        setError(NoChatMessage);
        return false;
    }
    if (!m_platform.urlOpener || !m_platform.urlOpener->open(*link)) {
        setError(CannotOpenCodexMessage);
        return false;
    }
    return true;
}

const CodexProject *CodexProjects::find(const QString &id) const
{
    for (const CodexProject &project : m_projects) {
        if (project.id == id)
            return &project;
    }
    return nullptr;
}

void CodexProjects::setProjects(const QList<CodexProject> &projects)
{
    if (m_projects == projects)
        return;
    m_projects = projects;
    Q_EMIT projectsChanged();
}

void CodexProjects::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

} // namespace Tavelin
