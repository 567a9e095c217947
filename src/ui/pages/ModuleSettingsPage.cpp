/*
 * Builds a settings page that lists each module of the catalog with its own switch, then one more
 * switch for following background activity. A click writes straight into the model and does not
 * set any switch itself. The page listens for the model's change signals, and refresh() then
 * re-reads every switch from the model, so the switches always show what the model holds.
 * m_switches maps each module id to its switch and is filled while the rows are built, before the
 * first refresh.
 */
#include "ui/pages/ModuleSettingsPage.h"

#include "core/Model.h"
#include "core/ModuleDefinition.h"
#include "ui/kit/CardScrollArea.h"
#include "ui/kit/MiniSwitch.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tavelin {

// The order matters: every row, which fills m_switches, and m_follow must exist before the model
// signals are connected and refresh() runs, because refresh() dereferences both.
ModuleSettingsPage::ModuleSettingsPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(8);
    page->addWidget(buildHeader());

    auto *scroll = new CardScrollArea(Qt::Vertical, this);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    for (const ModuleDefinition &module : ModuleDefinition::all())
        rows->addWidget(buildRow(module));
    // The stretch keeps the rows packed at the top when the list is shorter than the scroll area.
    rows->addStretch();
    scroll->setContent(list);
    page->addWidget(scroll, 1);

    m_follow = new MiniSwitch(QStringLiteral("Automatically show background activity"), this);
    m_follow->setTextStyle(TextStyle::of(10));
    // clicked fires only on user action and not on setChecked, so refresh() updating the switch
    // never writes back into the model.
    connect(m_follow, &QAbstractButton::clicked, this,
            [this](bool checked) { m_context.model->setFollowActivity(checked); });
    page->addWidget(m_follow, 0, Qt::AlignLeft);

    connect(context.model, &Model::enabledModulesChanged, this, &ModuleSettingsPage::refresh);
    connect(context.model, &Model::followActivityChanged, this, &ModuleSettingsPage::refresh);
    // First sync, so the switches show the model's state before any change signal arrives.
    refresh();
}

QWidget *ModuleSettingsPage::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TextLabel(QStringLiteral("Your notch. Your essentials."),
                                 TextStyle::of(20, QFont::Medium, FontDesign::Rounded), Tone::Foreground, header),
                   1);
    row->addWidget(new TextLabel(QStringLiteral("MODULES"), TextStyle::of(8, QFont::DemiBold, FontDesign::Default, 1),
                                 Tone::Secondary, header));
    return header;
}

QWidget *ModuleSettingsPage::buildRow(const ModuleDefinition &module)
{
    // The tile has no parent yet and is reparented when the rows layout adds it.
    auto *tile = new RoundedTile(10, Tone::Foreground, 0.045);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);

    auto *symbol = new SymbolView(module.symbol, 13, Tone::Accent, tile);
    symbol->setFrame(QSizeF(29, 29));
    symbol->setTile(8, Tone::Accent, 0.1);
    row->addWidget(symbol);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TextLabel(module.title, TextStyle::of(11, QFont::DemiBold), Tone::Foreground, tile));
    texts->addWidget(new TextLabel(module.detail, TextStyle::of(9), Tone::Secondary, tile));
    row->addLayout(texts, 1);

    auto *toggle = new MiniSwitch(QString(), tile);
    toggle->setAccessibleName(module.title);
    // The id is copied so the lambda does not depend on the catalog entry's lifetime.
    const QString id = module.id;
    connect(toggle, &QAbstractButton::clicked, this, [this, id](bool checked) { m_context.model->setModule(id, checked); });
    row->addWidget(toggle);
    // QHash::insert replaces an existing key, so if two modules shared an id, only the later
    // switch would be refreshed.
    m_switches.insert(id, toggle);
    return tile;
}

// Walks every stored switch and re-reads its module's state, then the follow switch.
void ModuleSettingsPage::refresh()
{
    const Model *model = m_context.model;
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
        it.value()->setChecked(model->isEnabled(it.key()));
    m_follow->setChecked(model->followActivity());
}

} // namespace Tavelin
