#include "ui/pages/MusicProgress.h"

#include "platform/Clock.h"
#include "ui/kit/FrameTimeline.h"
#include "ui/kit/LinearProgress.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/MusicTimes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Tavelin {

namespace {

constexpr int BarToTimes = 5;

TextLabel *timeLabel(QWidget *parent)
{
    auto *label = new TextLabel(QString(), TextStyle::of(8, QFont::Normal, FontDesign::Monospaced), Tone::Secondary, parent);
    label->setMonospacedDigits(true);
    return label;
}

} // namespace

MusicProgress::MusicProgress(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timeline(new FrameTimeline(clock, TickInterval, this))
    , m_bar(new LinearProgress(this))
    , m_elapsed(timeLabel(this))
    , m_duration(timeLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_bar->setAccessibleName(QStringLiteral("Playback position"));
    m_duration->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(BarToTimes);
    column->addWidget(m_bar);
    auto *times = new QHBoxLayout;
    times->setContentsMargins(0, 0, 0, 0);
    times->addWidget(m_elapsed);
    times->addStretch();
    times->addWidget(m_duration);
    column->addLayout(times);

    connect(m_timeline, &FrameTimeline::tick, this, &MusicProgress::refresh);
}

void MusicProgress::setSnapshot(const MediaSnapshot &snapshot)
{
    m_snapshot = snapshot;
    refresh(m_clock.now());
    updateTicking();
}

QString MusicProgress::elapsedText() const
{
    return m_elapsed->text();
}

QString MusicProgress::durationText() const
{
    return m_duration->text();
}

bool MusicProgress::isTicking() const
{
    return m_timeline->isTicking();
}

void MusicProgress::refresh(const QDateTime &now)
{
    m_position = m_snapshot.position(now);
    m_bar->setProgress(m_position, m_snapshot.duration);
    m_elapsed->setText(mediaTime(m_position));
    m_duration->setText(mediaTime(m_snapshot.duration));
}

void MusicProgress::updateTicking()
{
    // A paused track's position does not move: nothing to redraw until the snapshot changes.
    const bool advancing = m_snapshot.playing && m_snapshot.rate > 0;
    m_timeline->setPaused(!(m_shown && advancing));
}

void MusicProgress::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_shown = true;
    // The position moved on while nothing was drawn.
    refresh(m_clock.now());
    updateTicking();
}

void MusicProgress::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_shown = false;
    updateTicking();
}

} // namespace Tavelin
