#pragma once

#include "codex/CodexDatabase.h"
#include "codex/CodexProject.h"
#include "platform/DetachedWorker.h"
#include "platform/PlatformContext.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Tavelin {

// The Codex projects, the user's pins and opening a project's latest chat.
//
// Reading Codex's database can take seconds on large histories, so refresh() reads on a
// worker thread and publishes the result on this object's thread; all properties are only
// ever touched there.
class CodexProjects : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Tavelin::CodexProject> projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(QStringList pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit CodexProjects(const PlatformContext &platform, QObject *parent = nullptr);
    ~CodexProjects() override;

    QList<CodexProject> projects() const { return m_projects; }
    std::optional<QString> error() const { return m_error; }
    QStringList pinned() const { return m_pinned; }
    void setPinned(const QStringList &pinned);
    QList<CodexProject> favorites() const;
    // A read has been asked for whose result is still to come.
    bool refreshing() const { return m_refreshing; }

    // Starts reading the projects in the background and returns at once; refreshed() follows
    // when the result is published. Asking again while a read runs queues one more read.
    void refresh();
    void toggle(const CodexProject &project);
    // Reads the projects on the calling thread first, so the chat opened is the latest one.
    bool open(const CodexProject &project);
    // The same without blocking: the read runs in the background like refresh(), and then
    // `answer` gets open()'s answer on this object's thread, unless `context` is gone by then.
    void openLater(const CodexProject &project, QObject *context, std::function<void(bool)> answer);

    // Shows a prepared list and message instead of the database's, for pictures, previews and
    // benchmarks: from now on nothing is read (refresh() does nothing, opening uses this list),
    // and a read already under way no longer replaces it.
    void preview(const QList<CodexProject> &projects, const std::optional<QString> &error);

Q_SIGNALS:
    void projectsChanged();
    void errorChanged();
    void pinnedChanged();
    void refreshingChanged();
    // A read's result has been published to projects and error.
    void refreshed();

private:
    void startRead();
    void read(std::function<void(const CodexDatabase::Result &)> finished);
    void readFinished(quint64 generation, const CodexDatabase::Result &result);
    bool openListed(const QString &id);
    void publish(quint64 generation, const CodexDatabase::Result &result);
    void apply(const CodexDatabase::Result &result);
    void updateRefreshing();
    const CodexProject *find(const QString &id) const;
    void setProjects(const QList<CodexProject> &projects);
    void setError(const std::optional<QString> &error);
    QStringList storedPins() const;

    PlatformContext m_platform;
    QList<CodexProject> m_projects;
    std::optional<QString> m_error;
    QStringList m_pinned;
    bool m_refreshing = false;
    bool m_previewing = false;

    // Every read is numbered when it starts; a result older than the one on show is dropped.
    quint64 m_lastStarted = 0;
    quint64 m_lastPublished = 0;
    std::optional<quint64> m_readInFlight;
    std::optional<quint64> m_openReadInFlight;
    bool m_readAgain = false;

    // Shared with the reader thread, which may outlive this object: quitting never waits
    // for a read blocked on the database.
    std::shared_ptr<std::atomic<bool>> m_stopping;
    DetachedWorker *m_reader;
};

} // namespace Tavelin
