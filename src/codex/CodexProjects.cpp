#include "codex/CodexProjects.h"

#include "platform/Preferences.h"

namespace Tavelin {

namespace {
const QString PinnedKey = QStringLiteral("pinnedCodexProjects");
}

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
        for (const CodexProject &project : m_projects) {
            if (project.id == id) {
                result.append(project);
                break;
            }
        }
    }
    return result;
}

void CodexProjects::refresh()
{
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
    Q_UNUSED(project)
    return false;
}

} // namespace Tavelin
