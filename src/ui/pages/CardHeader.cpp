/*
 * Builds the card's top row and keeps it in step with the model. The tabs are rebuilt when the
 * enabled modules change, and their selected state follows the model's selected page. The menu's
 * checks follow theme, follow-activity and start-at-login. Clicks only ask the model for a change,
 * and the model's signals then update the row. An accessibility factory, installed once, gives the
 * tabs a page-tab role. An event filter lets the arrow keys on a tab step through the pages. The
 * "Show on" submenu is rebuilt from the current screens each time it opens.
 */
#include "ui/pages/CardHeader.h"

#include "core/Model.h"
#include "core/ModuleDefinition.h"
#include "core/PreferenceCatalog.h"
#include "core/Transition.h"
#include "platform/Preferences.h"
#include "platform/Screens.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/MenuButton.h"
#include "ui/kit/SymbolButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace Tavelin {

namespace {

// Used both as the menu's labels and as the values given to Model::setTheme, then compared with
// Model::theme() in refreshMenu.
const QStringList AppearanceOptions = {QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};

// A tab as a screen reader should hear it: a page tab, named by its page, selected while its
// page shows, pressed to show it.
class TabAccessible : public QAccessibleWidget
{
public:
    explicit TabAccessible(CapsuleButton *tab)
        : QAccessibleWidget(tab, QAccessible::PageTab)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins; otherwise the tab's own label names it.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return tab()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Follows the button's own selection, which refreshSelection sets and announces.
        state.selected = tab()->isSelected();
        return state;
    }

    // Press is listed first, ahead of whatever the base class offers.
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &name) override
    {
        // Pressing clicks the tab, so it takes the same path as a mouse click, through selectTab.
        if (name == pressAction())
            tab()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    CapsuleButton *tab() const { return static_cast<CapsuleButton *>(widget()); }
};

// Asked for while the tab is still being made (setting its text announces it), so known by
// its place: the header's capsules are its tabs.
QAccessibleInterface *tabAccessible(const QString &, QObject *object)
{
    // Any other object, including a capsule that is not a CardHeader's child, gets nullptr so that
    // other factories or Qt's default describe it.
    auto *tab = qobject_cast<CapsuleButton *>(object);
    if (tab && qobject_cast<CardHeader *>(tab->parent()))
        return new TabAccessible(tab);
    return nullptr;
}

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
    // A function-local static runs the lambda once per process, so a second header does not
    // install the factory again.
    static const bool tabsDescribed = [] {
        QAccessible::installFactory(tabAccessible);
        return true;
    }();
    Q_UNUSED(tabsDescribed);
    row->addLayout(m_tabRow);
    row->addStretch();

    auto *theme = new SymbolButton(QStringLiteral("paintpalette"), 13, Tone::Accent, this);
    m_themeButton = theme;
    theme->setToolTip(QStringLiteral("Theme gallery"));
    theme->setAccessibleName(QStringLiteral("Theme gallery"));
    connect(theme, &QAbstractButton::clicked, this, [this] { open(Pages::Themes); });
    row->addWidget(theme, 0, Qt::AlignVCenter);

    auto *settings = new SymbolButton(QStringLiteral("gearshape"), 13, Tone::Secondary, this);
    m_settingsButton = settings;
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
    // A module missing from the table gets an empty string from value().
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
        // findChildren also searches the submenus, and the first match wins. "Modules &&
        // settings…" is found by asking for "Modules & settings…".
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
    // The group makes the three choices exclusive. Each action is kept in m_appearance under its
    // label so refreshMenu can check the one the model reports.
    auto *group = new QActionGroup(appearance);
    for (const QString &option : AppearanceOptions) {
        QAction *action = appearance->addAction(option);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, model, [model, option] { model->setTheme(option); });
        m_appearance.insert(option, action);
    }
    m_showOn = menu->addMenu(QStringLiteral("Show on"));
    // Connected to aboutToShow so the screen list matches the screens at the moment the menu
    // opens.
    connect(m_showOn, &QMenu::aboutToShow, this, &CardHeader::refreshScreenMenu);
    refreshScreenMenu();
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
    // A disabled, hidden entry that only carries text; refreshMenu shows it when the model reports
    // a problem.
    m_launchAtLoginProblem = menu->addAction(QString());
    m_launchAtLoginProblem->setEnabled(false);
    m_launchAtLoginProblem->setVisible(false);
    // The autostart entry may have been removed by hand since: read it each time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &CardHeader::refreshMenu);
    menu->addSeparator();
    // The header only emits quitRequested; the receiver decides how to quit.
    connect(menu->addAction(QStringLiteral("Quit Tavelin")), &QAction::triggered, this, &CardHeader::quitRequested);
}

// The screens as they are when the menu opens: "primary", "pointer" and one entry a connector.
void CardHeader::refreshScreenMenu()
{
    // Removes the previous entries before they are listed again.
    m_showOn->clear();
    const PlatformContext &platform = m_context.model->platform();
    Preferences *preferences = platform.preferences;
    // With no saved choice, "Primary Screen" is the checked entry.
    const QString chosen = preferences->string(PreferenceKeys::Screen).value_or(QStringLiteral("primary"));
    auto *group = new QActionGroup(m_showOn);
    // Each entry is checked when its stored value equals the saved one. Choosing it writes that
    // value to the Screen preference, and the group keeps a single check.
    const auto add = [&](const QString &text, const QString &value) {
        QAction *action = m_showOn->addAction(text);
        action->setCheckable(true);
        action->setChecked(value == chosen);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [preferences, value] { preferences->setString(PreferenceKeys::Screen, value); });
    };
    add(QStringLiteral("Primary Screen"), QStringLiteral("primary"));
    add(QStringLiteral("Screen with the Pointer"), QStringLiteral("pointer"));
    // Without a screens service, only the two fixed choices are offered.
    if (!platform.screens)
        return;
    m_showOn->addSeparator();
    const QList<ScreenDescription> screens = platform.screens->screens();
    for (const ScreenDescription &screen : screens) {
        // A screen's name is the value stored, so a nameless screen cannot be offered.
        if (screen.name.isEmpty())
            continue;
        const QString text = screen.model.isEmpty() ? screen.name : QStringLiteral("%1 — %2").arg(screen.name, screen.model);
        // Ampersands are doubled so the menu shows them instead of taking them as shortcut marks,
        // while the stored value keeps the plain name.
        add(QString(text).replace(u'&', QLatin1String("&&")), screen.name);
    }
}

void CardHeader::rebuildTabs()
{
    QStringList ids;
    // Tabs follow the order of ModuleDefinition::all(), not the order in which modules were
    // enabled.
    for (const ModuleDefinition &module : ModuleDefinition::all()) {
        if (m_context.model->isEnabled(module.id))
            ids.append(module.id);
    }
    // An unchanged list keeps the existing buttons, with their focus and selection.
    if (ids == m_tabOrder)
        return;
    m_tabOrder = ids;
    // The old buttons are deleted before the new ones are made, so a rebuild never shows both.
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
        connect(tab, &QAbstractButton::clicked, this, [this, id] { selectTab(id); });
        // Lets eventFilter see each tab's key presses for Left and Right.
        tab->installEventFilter(this);
        m_tabRow->addWidget(tab);
        m_tabs.insert(id, tab);
    }
    // New tabs start unselected, so this marks the tab of the page the model shows.
    refreshSelection();
}

void CardHeader::selectTab(const QString &id)
{
    Model *model = m_context.model;
    // Marks the choice as the user's before changing the page. The change is instant under reduced
    // motion, otherwise an ease-in-out lasting TabChangeSeconds.
    model->setManualSelection(true);
    model->setSelected(id, m_context.reduceMotion() ? Transition::none() : Transition::easeInOut(TabChangeSeconds));
}

void CardHeader::showAdjacentTab(int step)
{
    if (m_tabOrder.isEmpty())
        return;
    const qsizetype count = m_tabOrder.size();
    const qsizetype current = m_tabOrder.indexOf(m_context.model->selected());
    // From a page without a tab (themes, settings) the row is entered at its near end.
    const qsizetype next = current < 0 ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
    const QString id = m_tabOrder.at(next);
    // Read before selecting. The keyboard moves to the new tab only when a tab held it, so a step
    // started elsewhere leaves focus where it was.
    const bool tabHadFocus = std::any_of(m_tabs.cbegin(), m_tabs.cend(), [](const CapsuleButton *tab) { return tab->hasFocus(); });
    selectTab(id);
    if (tabHadFocus)
        m_tabs.value(id)->setFocus(Qt::TabFocusReason);
}

QList<QWidget *> CardHeader::keyboardOrder() const
{
    QList<QWidget *> order;
    for (const QString &id : m_tabOrder)
        order.append(m_tabs.value(id));
    // The three buttons always follow the tabs, matching their left-to-right place in the row.
    order << m_themeButton << m_settingsButton << m_menuButton;
    return order;
}

void CardHeader::focusSelectedTab()
{
    if (CapsuleButton *tab = m_tabs.value(m_context.model->selected())) {
        tab->setFocus(Qt::TabFocusReason);
        return;
    }
    if (!m_tabOrder.isEmpty()) {
        m_tabs.value(m_tabOrder.first())->setFocus(Qt::TabFocusReason);
        return;
    }
    // With no tabs at all, the theme gallery's button is the first control in the row.
    m_themeButton->setFocus(Qt::TabFocusReason);
}

bool CardHeader::eventFilter(QObject *watched, QEvent *event)
{
    // Left and Right move along the tabs and show each page, as in a tab bar.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only plain Left and Right are taken. A modifier, or any other key, lets the event go on
        // to the tab.
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            showAdjacentTab(key->key() == Qt::Key_Right ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardHeader::refreshSelection()
{
    const QString selected = m_context.model->selected();
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        CapsuleButton *tab = it.value();
        const bool isSelected = it.key() == selected;
        // Only tabs whose state changes are touched, and each of them sends one selected-state
        // event so screen readers hear the change once.
        if (tab->isSelected() == isSelected)
            continue;
        tab->setSelected(isSelected);
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(tab, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void CardHeader::refreshMenu()
{
    const QString theme = m_context.model->theme();
    // The entry whose label equals the model's theme is checked and the rest are unchecked; a
    // theme not among the options leaves all three unchecked.
    for (auto it = m_appearance.cbegin(); it != m_appearance.cend(); ++it)
        it.value()->setChecked(it.key() == theme);
    m_follow->setChecked(m_context.model->followActivity());
    m_launchAtLogin->setChecked(m_context.model->launchAtLogin());
    const QString problem = m_context.model->launchAtLoginProblem();
    m_launchAtLoginProblem->setText(problem);
    // The problem line appears only while the model reports text for it.
    m_launchAtLoginProblem->setVisible(!problem.isEmpty());
}

void CardHeader::open(const QString &page)
{
    m_context.model->setManualSelection(true);
    // Unlike selectTab, no transition is passed here; setSelected is called with the page alone.
    m_context.model->setSelected(page);
}

} // namespace Tavelin
