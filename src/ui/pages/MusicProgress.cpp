#include "ui/pages/MusicProgress.h"

#include "platform/Clock.h"
#include "ui/kit/FrameTimeline.h"
#include "ui/kit/RoundedTile.h"
#include "ui/kit/SeekBar.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/MusicTimes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Tavelin {

namespace {

// The bar is taller than its line so it can be taken; its line sits where a 4-point bar
// 5 points above the times would.
constexpr int BarToTimes = 0;
constexpr int TipPadding = 4;
constexpr int TipGap = 2;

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
    , m_bar(new SeekBar(this))
    , m_elapsed(timeLabel(this))
    , m_duration(timeLabel(this))
    // Beside the bar, in the page: it may lie over the lines above while the pointer drags.
    , m_tip(new RoundedTile(0, Tone::Accent, 1, parent ? parent : this))
    , m_tipText(new TextLabel(QString(), TextStyle::of(9, QFont::Medium, FontDesign::Monospaced), Tone::Black, m_tip))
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

    m_tipText->setMonospacedDigits(true);
    m_tip->hide();
    connect(m_bar, &SeekBar::scrubbed, this, &MusicProgress::scrub);
    connect(m_bar, &SeekBar::released, this, [this](double fraction) {
        m_tip->hide();
        seekTo(fraction * m_snapshot.duration);
    });
    connect(m_bar, &SeekBar::stepped, this, &MusicProgress::step);
    connect(m_bar, &SeekBar::playPauseRequested, this, &MusicProgress::playPauseRequested);
}

bool MusicProgress::step(int direction)
{
    if (!m_snapshot.seekable())
        return false;
    seekTo(m_position + direction * StepSeconds);
    return true;
}

void MusicProgress::seekTo(double seconds)
{
    if (!m_snapshot.seekable())
        return;
    const double target = std::clamp(seconds, 0.0, m_snapshot.duration);
    m_held = HeldPosition{target, m_clock.now()};
    refresh(m_clock.now());
    updateTicking();
    Q_EMIT seekRequested(target);
}

void MusicProgress::dropHeldPosition()
{
    if (!m_held)
        return;
    m_held.reset();
    refresh(m_clock.now());
    updateTicking();
}

void MusicProgress::scrub(double fraction)
{
    const double seconds = fraction * m_snapshot.duration;
    m_bar->setProgress(seconds, m_snapshot.duration);
    m_elapsed->setText(mediaTime(seconds));
    m_tipText->setText(mediaTime(seconds));
    const QSize text = m_tipText->sizeHint();
    m_tip->resize(text.width() + 2 * TipPadding, text.height() + TipPadding);
    m_tipText->setGeometry(TipPadding, TipPadding / 2, text.width(), text.height());
    placeTip();
    m_tip->raise();
    m_tip->show();
}

void MusicProgress::placeTip()
{
    if (m_tip->parentWidget() == this || (!m_tip->isVisible() && !m_bar->isDragging()))
        return;
    // Centred over the pointer, kept inside the page column.
    const QPoint barTopLeft = m_bar->mapTo(m_tip->parentWidget(), QPoint(0, 0));
    const int centre = barTopLeft.x() + int(m_bar->dragFraction() * m_bar->width());
    const int limit = m_tip->parentWidget()->width() - m_tip->width();
    const int x = std::clamp(centre - m_tip->width() / 2, 0, std::max(0, limit));
    m_tip->move(x, barTopLeft.y() - m_tip->height() - TipGap);
    m_tip->setRadius(m_tip->height() / 2.0);
}

QString MusicProgress::dragTimeText() const
{
    return m_bar->isDragging() ? m_tipText->text() : QString();
}

void MusicProgress::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeTip();
}

void MusicProgress::setSnapshot(const MediaSnapshot &snapshot)
{
    m_snapshot = snapshot;
    m_held.reset();
    m_bar->setSeekable(snapshot.seekable());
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
    if (m_held && !(m_held->since.msecsTo(now) < HoldSeconds * 1000)) {
        // The player said nothing: show what it last reported.
        m_held.reset();
        updateTicking();
    }
    if (m_held) {
        // Where the track was sent, moving on from there as the player would.
        MediaSnapshot sought = m_snapshot;
        sought.elapsed = m_held->seconds;
        sought.timestamp = m_held->since;
        m_position = sought.position(now);
    } else {
        m_position = m_snapshot.position(now);
    }
    m_duration->setText(mediaTime(m_snapshot.duration));
    // A drag shows where the pointer is until it lets go.
    if (m_bar->isDragging())
        return;
    m_bar->setProgress(m_position, m_snapshot.duration);
    m_elapsed->setText(mediaTime(m_position));
}

void MusicProgress::updateTicking()
{
    // A paused track's position does not move: nothing to redraw until the snapshot changes,
    // except to give up waiting for the player's word on a sought position.
    const bool advancing = m_snapshot.playing && m_snapshot.rate > 0;
    m_timeline->setPaused(!(m_shown && (advancing || m_held)));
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
    m_tip->hide();
    m_shown = false;
    updateTicking();
}

} // namespace Tavelin
