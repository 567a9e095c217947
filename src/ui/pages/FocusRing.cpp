#include "ui/pages/FocusRing.h"

#include "ui/kit/CardClockTimer.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/TextLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

constexpr double TrackOpacity = 0.07;

double circumference()
{
    return M_PI * (FocusRing::Side - FocusRing::LineWidth);
}

} // namespace

FocusRing::FocusRing(QWidget *parent)
    : QWidget(parent)
    , m_time(new TextLabel(QString(), TextStyle::of(34, QFont::Light, FontDesign::Rounded), Tone::Foreground, this))
    , m_caption(new TextLabel(QString(), TextStyle::of(7, QFont::DemiBold, FontDesign::Default, 1.4), Tone::Secondary, this))
    , m_timer(new CardClockTimer(this))
{
    connect(m_timer, &CardClockTimer::timeout, this, &FocusRing::advanceGlide);
    setFixedSize(int(Side), int(Side));
    setAttribute(Qt::WA_TranslucentBackground);
    m_time->setMonospacedDigits(true);
    m_time->setTextAlignment(Qt::AlignCenter);
    m_caption->setTextAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addStretch();
    column->addWidget(m_time, 0, Qt::AlignHCenter);
    column->addWidget(m_caption, 0, Qt::AlignHCenter);
    column->addStretch();
}

void FocusRing::setTime(const QString &time)
{
    m_time->setText(time);
}

void FocusRing::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void FocusRing::setProgress(int remaining, int duration, bool animated)
{
    const double fraction = duration > 0 ? std::clamp(double(remaining) / duration, 0.0, 1.0) : 0.0;
    if (fraction == m_target && !(animated && isGliding()))
        return;
    m_target = fraction;
    if (!animated || !isVisible()) {
        stopGlide();
        m_shown = fraction;
        update();
        return;
    }
    // Frames only where the arc's end moves by a visible step. A second of a long countdown
    // moves it by a fraction of a point: that is drawn at once, with the new countdown text,
    // rather than glided over frames no one could tell apart.
    m_glideFrom = m_shown;
    const double distance = std::abs(m_target - m_shown) * circumference();
    if (distance < MinimumGlide) {
        stopGlide();
        m_shown = fraction;
        update();
        return;
    }
    const int maxFrames = int(GlideSeconds * MaxFramesPerSecond);
    const int frames = std::clamp(int(std::ceil(distance / VisibleStep)), 1, maxFrames);
    m_timer->start(std::ceil(GlideSeconds * 1000 / frames) / 1000);
}

bool FocusRing::isGliding() const
{
    return m_timer->isActive();
}

void FocusRing::stopGlide()
{
    m_timer->stop();
}

void FocusRing::advanceGlide()
{
    // Whole milliseconds, as the glide was always measured.
    const double t = m_timer->elapsedMilliseconds() / (GlideSeconds * 1000);
    if (t >= 1) {
        stopGlide();
        m_shown = m_target;
    } else {
        m_shown = m_glideFrom + (m_target - m_glideFrom) * t;
    }
    update();
}

void FocusRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing glides behind a closed card.
    if (isGliding()) {
        stopGlide();
        m_shown = m_target;
    }
}

QPainterPath FocusRing::arcPath(double side, double fraction)
{
    QPainterPath path;
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (fraction <= 0)
        return path;
    const QRectF circle(LineWidth / 2, LineWidth / 2, side - LineWidth, side - LineWidth);
    // Qt measures angles counter-clockwise from three o'clock: start at the top, sweep clockwise.
    path.arcMoveTo(circle, 90);
    path.arcTo(circle, 90, -360 * fraction);
    return path;
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    const QColor track = card.color(Tone::Foreground, TrackOpacity);
    const QColor arc = card.accent();
    // The glow behind the card repaints the ring with it: stroking both circles again each
    // time costs more than the glow itself.
    const QString key = QStringLiteral("%1 %2 %3")
                            .arg(m_shown, 0, 'g', 17)
                            .arg(track.name(QColor::HexArgb), arc.name(QColor::HexArgb));
    m_picture.draw(painter, rect(), key, [&](QPainter &layer) {
        const QRectF circle(LineWidth / 2, LineWidth / 2, Side - LineWidth, Side - LineWidth);
        layer.setPen(QPen(track, LineWidth));
        layer.setBrush(Qt::NoBrush);
        layer.drawEllipse(circle);
        layer.strokePath(arcPath(Side, m_shown), QPen(arc, LineWidth, Qt::SolidLine, Qt::RoundCap));
    });
}

} // namespace Tavelin
