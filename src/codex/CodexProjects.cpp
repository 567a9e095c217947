#include "codex/CodexProjects.h"

#include "codex/CodexDatabase.h"
#include "codex/CodexDeepLink.h"
#include "platform/Preferences.h"
#include "platform/UrlOpener.h"

#include <QDir>
#include <QPointer>

#include <utility>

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
    , m_stopping(std::make_shared<std::atomic<bool>>(false))
    , m_reader(new DetachedWorker(this))
{
    if (!m_platform.preferences)
        return;
    m_pinned = storedPins();
    // Pins made by another program (tavelinctl, a second card) show at once, and a pin made
    // here is added to them rather than replacing them.
    connect(m_platform.preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key != PinnedKey)
            return;
        const QStringList stored = storedPins();
        if (m_pinned == stored)
            return;
        m_pinned = stored;
        Q_EMIT pinnedChanged();
    });
}

QStringList CodexProjects::storedPins() const
{
    return m_platform.preferences->stringList(PinnedKey).value_or(QStringList());
}

CodexProjects::~CodexProjects()
{
    // A running query stops soon; one blocked on the file is left behind, unheard.
    m_stopping->store(true);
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
    if (m_previewing)
        return;
    // Expanding the card again while a long read runs must not stack reads up: one more
    // read after the current one sees every change made until it starts.
    if (m_readInFlight)
        m_readAgain = true;
    else
        startRead();
    updateRefreshing();
}

void CodexProjects::startRead()
{
    const quint64 generation = ++m_lastStarted;
    m_readInFlight = generation;
    read([this, generation](const CodexDatabase::Result &result) { readFinished(generation, result); });
}

// Reads on a thread of its own and hands the result back here.
void CodexProjects::read(std::function<void(const CodexDatabase::Result &)> finished)
{
    const QUrl file = databaseFile();
    const std::shared_ptr<std::atomic<bool>> stopping = m_stopping;
    m_reader->run<CodexDatabase::Result>([file, stopping] { return CodexDatabase::projects(file, stopping.get()); },
                                         std::move(finished));
}

void CodexProjects::readFinished(quint64 generation, const CodexDatabase::Result &result)
{
    m_readInFlight.reset();
    if (std::exchange(m_readAgain, false))
        startRead();
    publish(generation, result);
}

void CodexProjects::publish(quint64 generation, const CodexDatabase::Result &result)
{
    const bool newest = generation > m_lastPublished;
    if (newest) {
        m_lastPublished = generation;
        apply(result);
    }
    updateRefreshing();
    if (newest)
        Q_EMIT refreshed();
}

void CodexProjects::apply(const CodexDatabase::Result &result)
{
    if (const auto *failure = std::get_if<CodexError>(&result)) {
        setError(failure->message);
        return;
    }
    setProjects(std::get<QList<CodexProject>>(result));
    setError(std::nullopt);
}

void CodexProjects::updateRefreshing()
{
    const auto pending = [this](const std::optional<quint64> &read) { return read && *read > m_lastPublished; };
    const bool refreshing = m_readAgain || pending(m_readInFlight) || pending(m_openReadInFlight);
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    Q_EMIT refreshingChanged();
}

void CodexProjects::toggle(const CodexProject &project)
{
    // The pins on disk may have changed since they were last read: toggle this one in those.
    if (m_platform.preferences)
        m_platform.preferences->reload();
    QStringList pins = m_pinned;
    if (pins.contains(project.id))
        pins.removeAll(project.id);
    else
        pins.append(project.id);
    setPinned(pins);
}

bool CodexProjects::open(const CodexProject &project)
{
    // Opening is a deliberate action and must use the chat as it is now, so it reads here
    // and then. A background read started earlier can no longer replace what this publishes,
    // and a queued one was asked for before this read began.
    m_readAgain = false;
    if (!m_previewing)
        publish(++m_lastStarted, CodexDatabase::projects(databaseFile()));
    return openListed(project.id);
}

void CodexProjects::openLater(const CodexProject &project, QObject *context, std::function<void(bool)> answer)
{
    // As open(), with the read queued behind any read under way: it starts after that one,
    // so it sees every change a queued refresh would have seen.
    const QPointer<QObject> guard(context);
    const QString id = project.id;
    if (m_previewing) {
        QMetaObject::invokeMethod(
            this, [this, guard, id, answer = std::move(answer)] {
                const bool opened = openListed(id);
                if (guard)
                    answer(opened);
            },
            Qt::QueuedConnection);
        return;
    }
    m_readAgain = false;
    const quint64 generation = ++m_lastStarted;
    m_openReadInFlight = generation;
    read([this, generation, guard, id, answer = std::move(answer)](const CodexDatabase::Result &result) {
        if (m_openReadInFlight == generation)
            m_openReadInFlight.reset();
        publish(generation, result);
        const bool opened = openListed(id);
        if (guard)
            answer(opened);
    });
    updateRefreshing();
}

void CodexProjects::preview(const QList<CodexProject> &projects, const std::optional<QString> &error)
{
    m_previewing = true;
    m_readAgain = false;
    m_lastPublished = ++m_lastStarted;
    setProjects(projects);
    setError(error);
    updateRefreshing();
}

// The second half of opening, on the list just read: the project's latest chat, if any.
bool CodexProjects::openListed(const QString &id)
{
    if (m_error)
        return false;

    // The chat may have changed in Codex since the row was shown: use the fresh entry.
    const CodexProject *current = find(id);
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
