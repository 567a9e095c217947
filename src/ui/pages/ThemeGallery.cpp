/*
 * Lays out a heading, a grid of ThemeCards (one for each entry in NotchTheme::all, five to a row)
 * and a row holding the tint slider and the motion switch, between two equal stretches that centre
 * everything vertically. User input flows into the model: a card click stores its theme id, the
 * slider stores the tint and the switch stores the motion flag. The model's signals flow back:
 * themeIDChanged re-marks every card with animation, and the tint and motion signals reset the two
 * controls. The constructor runs both refreshes once without animation, so the page opens in the
 * model's state.
 */
#include "ui/pages/ThemeGallery.h"

#include "core/Model.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/MiniSwitch.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/TextLabel.h"
#include "ui/kit/ThemeTransition.h"
#include "ui/kit/TintedSlider.h"
#include "ui/pages/ThemeCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tavelin {

ThemeGallery::ThemeGallery(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(buildHeading());
    column->addWidget(buildGrid());
    column->addWidget(buildControls());
    column->addStretch(1);

    connect(context.model, &Model::themeIDChanged, this, [this] { refreshSelection(true); });
    connect(context.model, &Model::glassTintChanged, this, &ThemeGallery::refreshControls);
    connect(context.model, &Model::ambientMotionChanged, this, &ThemeGallery::refreshControls);
    refreshSelection(false);
    refreshControls();
}

QWidget *ThemeGallery::buildHeading()
{
    auto *heading = new QWidget(this);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TextLabel(QStringLiteral("Find your atmosphere."),
                                 TextStyle::of(20, QFont::Medium, FontDesign::Rounded), Tone::Foreground, heading),
                   1);
    row->addWidget(new TextLabel(QStringLiteral("10 LIVE THEMES"), TextStyle::of(8, QFont::DemiBold, FontDesign::Default, 1),
                                 Tone::Secondary, heading));
    return heading;
}

QWidget *ThemeGallery::buildGrid()
{
    auto *grid = new QWidget(this);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(8);
    const QList<NotchTheme> &themes = NotchTheme::all();
    for (int index = 0; index < themes.size(); ++index) {
        auto *card = new ThemeCard(themes.at(index), grid);
        const QString id = themes.at(index).id;
        // The id is captured by value, so each card's click passes its own theme's id.
        connect(card, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        // Row index / 5, column index % 5: the seventh theme (index 6) lands in row 1, column 1.
        cells->addWidget(card, index / Columns, index % Columns);
        m_cards.append(card);
    }
    for (int column = 0; column < Columns; ++column)
        cells->setColumnStretch(column, 1);
    return grid;
}

QWidget *ThemeGallery::buildControls()
{
    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *label = new QHBoxLayout;
    label->setSpacing(4);
    label->addWidget(new SymbolView(QStringLiteral("drop.halffull"), 10, Tone::Foreground, controls));
    label->addWidget(new TextLabel(QStringLiteral("Glass tint"), TextStyle::of(10), Tone::Foreground, controls));
    row->addLayout(label);

    m_tint = new TintedSlider(MinimumTint, MaximumTint, controls);
    m_tint->setAccessibleName(QStringLiteral("Glass tint"));
    m_tint->setFixedWidth(SliderWidth);
    // The model is written on every slider move; if the model reports the change, refreshControls
    // writes the same value back to the slider.
    connect(m_tint, &TintedSlider::realValueMoved, this, [this](double tint) { m_context.model->setGlassTint(tint); });
    row->addWidget(m_tint);
    row->addStretch(1);

    m_motion = new MiniSwitch(QStringLiteral("Ambient motion"), controls);
    m_motion->setTextStyle(TextStyle::of(10));
    // Connected to clicked rather than toggled, so refreshControls' setChecked does not write back
    // to the model.
    connect(m_motion, &QAbstractButton::clicked, this, [this](bool on) { m_context.model->setAmbientMotion(on); });
    row->addWidget(m_motion);
    return controls;
}

void ThemeGallery::choose(const QString &themeID)
{
    // Storing the same id again changes nothing on screen.
    m_context.model->setThemeID(themeID);
}

void ThemeGallery::refreshSelection(bool animated)
{
    const QString selected = m_context.model->themeID();
    // The animation runs only when asked for and while the page is visible; a hidden page snaps.
    // The environment scales the duration, and a result of 0 makes setSelected jump.
    const int milliseconds =
        animated && isVisible() ? CardEnvironment::of(this).animationMilliseconds(ThemeTransition::Duration) : 0;
    // Every card is set, so the one matching the id is selected and all the others are deselected;
    // cards already in that state return early.
    for (ThemeCard *card : std::as_const(m_cards))
        card->setSelected(card->theme().id == selected, milliseconds);
}

void ThemeGallery::refreshControls()
{
    const Model *model = m_context.model;
    m_tint->setRealValue(model->glassTint());
    m_motion->setChecked(model->ambientMotion());
}

} // namespace Tavelin
