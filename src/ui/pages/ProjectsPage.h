#pragma once

#include "codex/CodexProject.h"
#include "ui/pages/CardContext.h"

#include <QWidget>

#include <optional>

namespace Tavelin {

class CodexProjects;
class LazyList;
class SymbolButton;
class TextLabel;

// The Codex projects, pinned ones first: a row opens the project's latest chat in Codex and
// collapses the card once Codex was asked; its pin moves it to the top block and back.
class ProjectsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectsPage(const CardContext &context, QWidget *parent = nullptr);

    static constexpr double RowSpacing = 6;
    static constexpr double PinSpringResponse = 0.35;
    static constexpr double PinSpringDamping = 0.825;

    // The order of the list: the pinned projects in pin order, then every project that is not
    // pinned in the store's order. A pin whose project is gone is skipped.
    static QList<CodexProject> displayed(const QList<CodexProject> &projects, const QStringList &pinned);

    LazyList *list() const { return m_list; }
    const QList<CodexProject> &shownProjects() const { return m_shown; }
    // Whether a row's open is under way; rows pressed meanwhile do nothing.
    bool opening() const { return m_opening.has_value(); }

private:
    QWidget *buildHeader();
    QWidget *makeRow(QWidget *parent);
    void bindRow(QWidget *item, int index);
    void refreshList(bool animated);
    void updateError();
    void open(const CodexProject &project, const QString &key);
    void togglePin(const CodexProject &project);

    CardContext m_context;
    CodexProjects *m_codex;
    TextLabel *m_error = nullptr;
    LazyList *m_list = nullptr;
    QList<CodexProject> m_shown;
    QStringList m_keys;
    std::optional<QString> m_opening;
    bool m_pinAnimation = false;
};

} // namespace Tavelin
