/*
 * Builds the focus timer page: the ring on the left, and a column with the title, the preset chips
 * and the start/pause and reset buttons. Each button only forwards its click to the model. The
 * model's timerChanged signal calls refresh(), which reads the model back into the ring, the
 * chips' selection and the toggle's label and symbol.
 */
#include "ui/pages/FocusPage.h"

#include "core/Model.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/FocusRing.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tavelin {

FocusPage::FocusPage(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_ring(new FocusRing(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    row->addWidget(buildControls(), 0, Qt::AlignVCenter);
    row->addStretch();

    // Changes from the model may glide the ring; the first refresh below draws the current state
    // without gliding.
    connect(context.model, &Model::timerChanged, this, [this] { refresh(true); });
    refresh(false);
}

QWidget *FocusPage::buildControls()
{
    auto *controls = new QWidget(this);
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);

    auto *title = new TextLabel(QStringLiteral("Make room\nfor deep work."),
                                TextStyle::of(23, QFont::Medium, FontDesign::Rounded), Tone::Foreground, controls);
    title->setFixedSizeText(true);
    column->addWidget(title);

    auto *presets = new QHBoxLayout;
    presets->setSpacing(6);
    // Chips are appended to m_presets in the order of PresetMinutes, and refresh() relies on that
    // to pair chip i with PresetMinutes[i].
    for (int minutes : PresetMinutes) {
        auto *chip = new CapsuleButton(QString::number(minutes) + QLatin1Char('m'), controls);
        chip->setTextStyle(TextStyle::of(10, QFont::Medium));
        chip->setPadding(10, 6);
        chip->setFill(Tone::Foreground, 0.12, 0.04);
        // minutes is captured by value, so each chip sends its own preset.
        connect(chip, &QAbstractButton::clicked, this, [this, minutes] { m_context.model->preset(minutes); });
        presets->addWidget(chip);
        m_presets.append(chip);
    }
    presets->addStretch();
    column->addLayout(presets);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    // Starts with no text; refresh() sets the label and symbol from the running state.
    m_toggle = new CapsuleButton(QString(), controls);
    m_toggle->setTextStyle(TextStyle::of(11, QFont::DemiBold));
    m_toggle->setPadding(16, 10);
    m_toggle->setFill(Tone::Accent, 1, 1);
    m_toggle->setLabelTones(Tone::Black, Tone::Black);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { m_context.model->toggleTimer(); });
    actions->addWidget(m_toggle);

    m_reset = new SymbolButton(QStringLiteral("arrow.counterclockwise"), 12, Tone::Secondary, controls);
    m_reset->setPadding(8);
    m_reset->setToolTip(QStringLiteral("Reset timer"));
    m_reset->setAccessibleName(QStringLiteral("Reset timer"));
    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_context.model->resetTimer(); });
    actions->addWidget(m_reset);
    actions->addStretch();
    column->addLayout(actions);
    return controls;
}

void FocusPage::refresh(bool animated)
{
    const Model *model = m_context.model;
    const bool running = model->running();
    // Glides only for model changes, and only while reduced motion is off.
    m_ring->setProgress(model->remaining(), model->duration(), animated && !m_context.reduceMotion());
    m_ring->setTime(model->time());
    m_ring->setCaption(running ? QStringLiteral("IN THE ZONE") : QStringLiteral("READY WHEN YOU ARE"));
    for (int i = 0; i < m_presets.size(); ++i)
        m_presets[i]->setSelected(PresetMinutes[i] * 60 == model->duration());
    m_toggle->setText(running ? QStringLiteral("Pause session") : QStringLiteral("Start session"));
    m_toggle->setSymbol(running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
}

} // namespace Tavelin
