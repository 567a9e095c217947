#pragma once

#include "codex/CodexProject.h"
#include "platform/PlatformContext.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace Tavelin {

// The Codex projects, the user's pins and opening a project's latest chat.
class CodexProjects : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Tavelin::CodexProject> projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(QStringList pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)

public:
    explicit CodexProjects(const PlatformContext &platform, QObject *parent = nullptr);

    QList<CodexProject> projects() const { return m_projects; }
    std::optional<QString> error() const { return m_error; }
    QStringList pinned() const { return m_pinned; }
    void setPinned(const QStringList &pinned);
    QList<CodexProject> favorites() const;

    void refresh();
    void toggle(const CodexProject &project);
    bool open(const CodexProject &project);

Q_SIGNALS:
    void projectsChanged();
    void errorChanged();
    void pinnedChanged();

private:
    const CodexProject *find(const QString &id) const;
    void setProjects(const QList<CodexProject> &projects);
    void setError(const std::optional<QString> &error);

    PlatformContext m_platform;
    QList<CodexProject> m_projects;
    std::optional<QString> m_error;
    QStringList m_pinned;
};

} // namespace Tavelin
