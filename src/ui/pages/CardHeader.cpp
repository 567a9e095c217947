#include "ui/pages/CardHeader.h"

#include "core/Model.h"
#include "core/ModuleDefinition.h"
#include "core/Transition.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/MenuButton.h"
#include "ui/kit/SymbolButton.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

namespace Tavelin {

namespace {

const QStringList AppearanceOptions = {QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};

} // namespace

CardHeader::CardHeader(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_tabRow(new QHBoxLayout)
    , m_menuButton(new MenuButton(QStringLiteral("slider.horizontal.3"), 14, Tone::Secondary, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_tabRow->setSpacing(4);
    row->addLayout(m_tabRow);
    row->addStretch();

    auto *theme = new SymbolButton(QStringLiteral("paintpalette"), 13, Tone::Accent, this);
    theme->setToolTip(QStringLiteral("Theme gallery"));
    theme->setAccessibleName(QStringLiteral("Theme gallery"));
    connect(theme, &QAbstractButton::clicked, this, [this] { open(Pages::Themes); });
    row->addWidget(theme, 0, Qt::AlignVCenter);

    auto *settings = new SymbolButton(QStringLiteral("gearshape"), 13, Tone::Secondary, this);
    settings->setToolTip(QStringLiteral("Modules & settings"));
    settings->setAccessibleName(QStringLiteral("Modules & settings"));
    connect(settings, &QAbstractButton::clicked, this, [this] { open(Pages::Settings); });
    row->addWidget(settings, 0, Qt::AlignVCenter);

    m_menuButton->setFrame(QSizeF(24, 24));
    m_menuButton->setAccessibleName(QStringLiteral("Options"));
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    buildMenu();

    Model *model = context.model;
    connect(model, &Model::enabledModulesChanged, this, &CardHeader::rebuildTabs);
    connect(model, &Model::selectedChanged, this, &CardHeader::refreshSelection);
    connect(model, &Model::themeChanged, this, &CardHeader::refreshMenu);
    connect(model, &Model::followActivityChanged, this, &CardHeader::refreshMenu);
    connect(model, &Model::launchAtLoginChanged, this, &CardHeader::refreshMenu);
    rebuildTabs();
    refreshMenu();
}

QString CardHeader::tabSymbol(const QString &module)
{
    static const QHash<QString, QString> symbols = {
        {Pages::Music, QStringLiteral("music.note")},
        {Pages::Focus, QStringLiteral("circle.lefthalf.filled")},
        {Pages::Projects, QStringLiteral("chevron.left.forwardslash.chevron.right")},
        {Pages::Shelf, QStringLiteral("tray")},
        {Pages::Bar, QStringLiteral("menubar.rectangle")},
    };
    return symbols.value(module);
}

QStringList CardHeader::tabIds() const
{
    return m_tabOrder;
}

QMenu *CardHeader::menu() const
{
    return m_menuButton->menu();
}

QAction *CardHeader::action(const QString &text) const
{
    // By the text the menu shows: "&&" is a literal ampersand.
    const QList<QAction *> actions = menu()->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (QString(action->text()).replace(QLatin1String("&&"), QLatin1String("&")) == text)
            return action;
    }
    return nullptr;
}

void CardHeader::buildMenu()
{
    QMenu *menu = m_menuButton->menu();
    Model *model = m_context.model;

    QMenu *appearance = menu->addMenu(QStringLiteral("Appearance"));
    auto *group = new QActionGroup(appearance);
    for (const QString &option : AppearanceOptions) {
        QAction *action = appearance->addAction(option);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, model, [model, option] { model->setTheme(option); });
        m_appearance.insert(option, action);
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Modules && settings…")), &QAction::triggered, this,
            [this] { open(Pages::Settings); });
    connect(menu->addAction(QStringLiteral("Theme gallery…")), &QAction::triggered, this,
            [this] { open(Pages::Themes); });
    m_follow = menu->addAction(QStringLiteral("Follow background activity"));
    m_follow->setCheckable(true);
    connect(m_follow, &QAction::triggered, model, [model](bool checked) { model->setFollowActivity(checked); });
    m_launchAtLogin = menu->addAction(QStringLiteral("Start at login"));
    m_launchAtLogin->setCheckable(true);
    connect(m_launchAtLogin, &QAction::triggered, model, [model](bool checked) { model->setLaunchAtLogin(checked); });
    m_launchAtLoginProblem = menu->addAction(QString());
    m_launchAtLoginProblem->setEnabled(false);
    m_launchAtLoginProblem->setVisible(false);
    // The autostart entry may have been removed by hand since: read it each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &CardHeader::refreshMenu);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Quit Tavelin")), &QAction::triggered, this, &CardHeader::quitRequested);
}

void CardHeader::rebuildTabs()
{
    QStringList ids;
    for (const ModuleDefinition &module : ModuleDefinition::all()) {
        if (m_context.model->isEnabled(module.id))
            ids.append(module.id);
    }
    if (ids == m_tabOrder)
        return;
    m_tabOrder = ids;
    qDeleteAll(m_tabs);
    m_tabs.clear();
    for (const QString &id : ids) {
        auto *tab = new CapsuleButton(id, this);
        tab->setSymbol(tabSymbol(id));
        tab->setTextStyle(TextStyle::of(10, QFont::Medium));
        tab->setPadding(9, 8);
        tab->setFill(Tone::Foreground, 0.08, 0);
        tab->setLabelTones(Tone::Foreground, Tone::Secondary);
        tab->setSelectionDuration(TabChangeSeconds);
        connect(tab, &QAbstractButton::clicked, this, [this, id] {
            Model *model = m_context.model;
            model->setManualSelection(true);
            model->setSelected(id, m_context.reduceMotion() ? Transition::none()
                                                           : Transition::easeInOut(TabChangeSeconds));
        });
        m_tabRow->addWidget(tab);
        m_tabs.insert(id, tab);
    }
    refreshSelection();
}

void CardHeader::refreshSelection()
{
    const QString selected = m_context.model->selected();
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
        it.value()->setSelected(it.key() == selected);
}

void CardHeader::refreshMenu()
{
    const QString theme = m_context.model->theme();
    for (auto it = m_appearance.cbegin(); it != m_appearance.cend(); ++it)
        it.value()->setChecked(it.key() == theme);
    m_follow->setChecked(m_context.model->followActivity());
    m_launchAtLogin->setChecked(m_context.model->launchAtLogin());
    const QString problem = m_context.model->launchAtLoginProblem();
    m_launchAtLoginProblem->setText(problem);
    m_launchAtLoginProblem->setVisible(!problem.isEmpty());
}

void CardHeader::open(const QString &page)
{
    m_context.model->setManualSelection(true);
    m_context.model->setSelected(page);
}

} // namespace Tavelin
