/*
 * Shows a status dot and line that follow whether the model's timer runs, with the app's name
 * pushed to the right end. refresh() runs once when the footer is made and again on each
 * timerChanged, so it matches the model from the start.
 */
#include "ui/pages/CardFooter.h"

#include "core/Model.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/TextLabel.h"

#include <QHBoxLayout>

namespace Tavelin {

CardFooter::CardFooter(const CardContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_dot(new RoundedTile(2.5, Tone::Secondary, 0.5, this))
    , m_status(new TextLabel(QString(), TextStyle::of(10), Tone::Secondary, this))
{
    m_dot->setFixedSize(5, 5);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_status);
    row->addStretch();
    row->addWidget(new TextLabel(QStringLiteral("TAVELIN"), TextStyle::of(9, QFont::DemiBold, FontDesign::Monospaced, 2),
                                 Tone::Secondary, this));
    connect(context.model, &Model::timerChanged, this, &CardFooter::refresh);
    refresh();
}

QString CardFooter::statusText() const
{
    return m_status->text();
}

void CardFooter::refresh()
{
    const bool running = m_context.model->running();
    // While running, the dot is in the accent colour at full strength. Otherwise it is secondary
    // at half strength, as it was made.
    m_dot->setFill(running ? Tone::Accent : Tone::Secondary, running ? 1.0 : 0.5);
    m_status->setText(running ? QStringLiteral("A little space to focus.") : QStringLiteral("Less switching. More doing."));
}

} // namespace Tavelin
