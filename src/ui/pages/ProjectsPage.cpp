/*
 * Shows the Codex projects as a lazily built list of ProjectRow widgets under a header, a hint and
 * an error line. The store's projects and pins are flattened into m_shown and a parallel m_keys,
 * which are handed to LazyList; rows come from makeRow and are filled by bindRow from those two
 * lists by index. Every project or pin change from CodexProjects rebuilds both lists, and only a
 * pin change emitted while this page's own togglePin runs animates. An open under way is
 * remembered by row key, so the matching row spins and further presses are ignored until the store
 * calls back.
 */
#include "ui/pages/ProjectsPage.h"

#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/LazyList.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/ProjectRow.h"

#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

namespace Tavelin {

namespace {

// Keys of the list's rows: a project's id, made unique where a database lists an id twice.
QStringList rowKeys(const QList<CodexProject> &projects)
{
    QStringList keys;
    QHash<QString, int> seen;
    for (const CodexProject &project : projects) {
        // seen[id] starts at 0 for a new id, so the first copy keeps the bare id and later ones
        // get a NUL separator and their count: ids a, b, a give a, b and a followed by NUL and 1.
        const int earlier = seen[project.id]++;
        keys.append(earlier == 0 ? project.id : project.id + QChar(0) + QString::number(earlier));
    }
    return keys;
}

} // namespace

ProjectsPage::ProjectsPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_codex(context.model->codex())
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(10);
    page->addWidget(buildHeader());
    page->addWidget(new TextLabel(QStringLiteral("Pin a project. Open its most recently updated chat."),
                                  TextStyle::of(10), Tone::Secondary, this));
    m_error = new TextLabel(QString(), TextStyle::of(10), Tone::Warning, this);
    m_error->setMaxLines(2);
    page->addWidget(m_error);

    auto *scroll = new CardScrollArea(Qt::Vertical, this);
    m_list = new LazyList(
        scroll, ProjectRow::Height, RowSpacing, [this](QWidget *parent) { return makeRow(parent); },
        [this](QWidget *item, int index) { bindRow(item, index); });
    page->addWidget(scroll, 1);

    connect(m_codex, &CodexProjects::projectsChanged, this, [this] { refreshList(false); });
    // std::exchange reads and clears the flag, so the move animates only when pinnedChanged
    // arrives during togglePin's call into toggle().
    connect(m_codex, &CodexProjects::pinnedChanged, this, [this] { refreshList(std::exchange(m_pinAnimation, false)); });
    connect(m_codex, &CodexProjects::errorChanged, this, &ProjectsPage::updateError);
    // Fills the list and error line at once rather than waiting for the first store signal.
    refreshList(false);
    updateError();
}

QWidget *ProjectsPage::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TextLabel(QStringLiteral("Pick up where you left off."), TextStyle::of(20, QFont::Medium),
                                 Tone::Foreground, header),
                   1);
    auto *refresh = new SymbolButton(QStringLiteral("arrow.clockwise"), 13, Tone::Foreground, header);
    refresh->setToolTip(QStringLiteral("Refresh Codex projects"));
    refresh->setAccessibleName(QStringLiteral("Refresh Codex projects"));
    connect(refresh, &QAbstractButton::clicked, m_codex, &CodexProjects::refresh);
    row->addWidget(refresh);
    return header;
}

QList<CodexProject> ProjectsPage::displayed(const QList<CodexProject> &projects, const QStringList &pinned)
{
    QList<CodexProject> list;
    // Each pin is found by a linear search; a repeated pin appends its project once per repeat,
    // and only the first project carrying a pinned id is used.
    for (const QString &id : pinned) {
        const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                        [&id](const CodexProject &project) { return project.id == id; });
        if (found != projects.cend())
            list.append(*found);
    }
    const QSet<QString> pins(pinned.cbegin(), pinned.cend());
    // Projects whose id is pinned are left out here even when the pin search matched another copy
    // of that id.
    for (const CodexProject &project : projects) {
        if (!pins.contains(project.id))
            list.append(project);
    }
    return list;
}

QWidget *ProjectsPage::makeRow(QWidget *parent)
{
    auto *row = new ProjectRow(parent);
    // Project and key are read from the row at click time, so a row rebound to another index acts
    // on what it currently shows.
    connect(row, &ProjectRow::openClicked, this, [this, row] { open(row->project(), row->key()); });
    connect(row, &ProjectRow::pinClicked, this, [this, row] { togglePin(row->project()); });
    return row;
}

void ProjectsPage::bindRow(QWidget *item, int index)
{
    // index must lie within m_shown; m_keys has the same length because it is built from m_shown.
    const CodexProject &project = m_shown.at(index);
    const QString &key = m_keys.at(index);
    // The spinner follows the row key, not the project id, so of two rows sharing an id only the
    // pressed one spins.
    static_cast<ProjectRow *>(item)->bind(key, project, m_codex->pinned().contains(project.id), m_opening == key);
}

void ProjectsPage::refreshList(bool animated)
{
    m_shown = displayed(m_codex->projects(), m_codex->pinned());
    m_keys = rowKeys(m_shown);
    // Animation is also skipped when the environment asks for reduced motion.
    const bool moving = animated && !CardEnvironment::of(this).reduceMotion();
    m_list->setKeys(m_keys, moving ? std::optional(LazyList::Spring{PinSpringResponse, PinSpringDamping})
                                   : std::nullopt);
}

void ProjectsPage::updateError()
{
    // No error clears the text and hides the line.
    m_error->setText(m_codex->error().value_or(QString()));
    m_error->setVisible(m_codex->error().has_value());
}

void ProjectsPage::open(const CodexProject &project, const QString &key)
{
    // Reading Codex's database can take a moment: the row shows it is working, and presses
    // meanwhile are not taken as second requests.
    if (m_opening)
        return;
    // Rebinding after m_opening changes lets bindRow give the pressed row its spinner; the
    // callback rebinds again to take it away.
    m_opening = key;
    m_list->rebind();
    m_codex->openLater(project, this, [this](bool opened) {
        // Cleared whether or not the open succeeded, so a failed open can be pressed again; the
        // card collapses only on success.
        m_opening.reset();
        m_list->rebind();
        if (opened)
            m_context.model->setExpanded(false);
    });
}

void ProjectsPage::togglePin(const CodexProject &project)
{
    // Setting the flag only around toggle() keeps a later, unrelated pinnedChanged from animating.
    m_pinAnimation = true;
    m_codex->toggle(project);
    m_pinAnimation = false;
}

} // namespace Tavelin
