/*
 * Maps a real range onto an integer QSlider of 0…Steps and paints it itself: a rounded track, a
 * part filled in the accent colour up to the knob, and a white knob with a faint shadow. Mouse
 * handling is replaced so that a press anywhere jumps the knob to the pointer and drags from
 * there. Those moves go through setSliderPosition, whose sliderMoved signal is turned into
 * realValueMoved.
 */
#include "ui/kit/TintedSlider.h"

#include "ui/kit/CardEnvironment.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

constexpr double TrackHeight = 4;
constexpr double KnobDiameter = 13;
constexpr double TrackOpacity = 0.16;

} // namespace

TintedSlider::TintedSlider(double minimum, double maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_minimum(std::min(minimum, maximum))
    , m_maximum(std::max(minimum, maximum))
{
    setRange(0, Steps);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The slider reports the move before it takes the new value: read the position it reports.
    connect(this, &QSlider::sliderMoved, this, [this](int position) {
        Q_EMIT realValueMoved(m_minimum + (m_maximum - m_minimum) * position / double(Steps));
    });
}

double TintedSlider::realValue() const
{
    return m_minimum + (m_maximum - m_minimum) * value() / double(Steps);
}

void TintedSlider::setRealValue(double value)
{
    // NaN or infinity becomes the minimum, and clamping keeps everything else in range. For the
    // range 0…2, the value 0.5 gives lround(0.25 × 1000) = 250. When minimum equals maximum the
    // span is 0, and position 0 is set instead of dividing by it.
    if (!std::isfinite(value))
        value = m_minimum;
    value = std::clamp(value, m_minimum, m_maximum);
    const double span = m_maximum - m_minimum;
    setValue(span > 0 ? int(std::lround((value - m_minimum) / span * Steps)) : 0);
}

double TintedSlider::fraction() const
{
    return value() / double(Steps);
}

QSize TintedSlider::sizeHint() const
{
    return QSize(120, int(KnobDiameter) + 4);
}

void TintedSlider::moveTo(double x)
{
    // The knob's centre travels from half a knob in on the left to half a knob in on the right, so
    // x is measured over width − KnobDiameter. On a 120-wide slider, x = 63.5 gives (63.5 − 6.5) /
    // 107 ≈ 0.533, position 533. The floor of 1 keeps a too-narrow slider from dividing by zero.
    const double usable = std::max(1.0, width() - KnobDiameter);
    const double t = std::clamp((x - KnobDiameter / 2) / usable, 0.0, 1.0);
    const int position = int(std::lround(t * Steps));
    setSliderPosition(position);
}

void TintedSlider::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored so they pass on to the parent, and no drag starts.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    setSliderDown(true);
    moveTo(event->position().x());
    event->accept();
}

void TintedSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    moveTo(event->position().x());
    event->accept();
}

void TintedSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    moveTo(event->position().x());
    m_dragging = false;
    setSliderDown(false);
    event->accept();
}

void TintedSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    if (!isEnabled())
        painter.setOpacity(0.35);
    const double usable = std::max(0.0, width() - KnobDiameter);
    const double centreY = height() / 2.0;
    const QRectF track(KnobDiameter / 2, centreY - TrackHeight / 2, usable, TrackHeight);
    QPainterPath whole;
    whole.addRoundedRect(track, TrackHeight / 2, TrackHeight / 2);
    painter.fillPath(whole, card.color(Tone::Foreground, TrackOpacity));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(track.left(), track.top(), usable * fraction(), TrackHeight), TrackHeight / 2,
                          TrackHeight / 2);
    painter.fillPath(filled, card.accent());

    // The knob's left edge sits at usable × fraction, which puts its centre exactly on the end of
    // the filled part.
    const QRectF knob(usable * fraction(), centreY - KnobDiameter / 2, KnobDiameter, KnobDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace Tavelin
