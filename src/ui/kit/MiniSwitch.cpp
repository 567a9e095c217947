/*
 * A checkable button drawn as an optional label followed by a capsule switch at the right edge.
 * Check changes, whether set from code (checkStateSet) or by a click (nextCheckState), go through
 * moveKnob, which animates m_knob between 0 and 1. paintEvent reads m_knob both to blend the track
 * from the faint off colour to the accent and to place the knob, so colour and position move
 * together.
 */
#include "ui/kit/MiniSwitch.h"

#include "ui/kit/CardEnvironment.h"
#include "ui/kit/StandardColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace Tavelin {

namespace {

constexpr double TextSpacing = 8;
constexpr double KnobInset = 1.5;
// In seconds; the card environment turns it into milliseconds.
constexpr double KnobTravel = 0.15; // seconds
constexpr double OffTrackOpacity = 0.18;

} // namespace

MiniSwitch::MiniSwitch(const QString &text, QWidget *parent)
    : CardButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setText(text);
    setFont(m_style.font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_knob = value.toDouble();
        update();
    });
}

void MiniSwitch::setTextStyle(const TextStyle &style)
{
    m_style = style;
    setFont(style.font());
    updateGeometry();
}

void MiniSwitch::checkStateSet()
{
    CardButton::checkStateSet();
    moveKnob();
}

void MiniSwitch::nextCheckState()
{
    CardButton::nextCheckState();
    moveKnob();
}

void MiniSwitch::moveKnob()
{
    const double target = isChecked() ? 1 : 0;
    // A hidden switch jumps straight to its state, as does one whose environment gives no
    // duration.
    const int duration = isVisible() ? CardEnvironment::of(this).animationMilliseconds(KnobTravel) : 0;
    // Stopping first lets a reversal mid-way start from the knob's current place: stopped at 0.4,
    // it animates from 0.4 back to 0.
    m_animation->stop();
    if (duration <= 0 || m_knob == target) {
        m_knob = target;
        update();
        return;
    }
    m_animation->setStartValue(m_knob);
    m_animation->setEndValue(target);
    m_animation->setDuration(duration);
    m_animation->start();
}

QRectF MiniSwitch::trackRect() const
{
    // The track is right-aligned and centred vertically.
    return QRectF(QPointF(width() - TrackSize.width(), (height() - TrackSize.height()) / 2), TrackSize);
}

QSize MiniSwitch::sizeHint() const
{
    double width = TrackSize.width();
    double height = TrackSize.height();
    if (!text().isEmpty()) {
        const QFontMetricsF metrics(font());
        width += metrics.horizontalAdvance(text()) + TextSpacing;
        height = std::max(height, metrics.height());
    }
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void MiniSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = style();
    painter.setOpacity(contentOpacity());

    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(card.foreground());
        // The text gets the width left of the track and its spacing.
        painter.drawText(QRectF(0, 0, width() - TrackSize.width() - TextSpacing, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

    const QRectF track = trackRect();
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    const QColor off = card.color(Tone::Foreground, OffTrackOpacity);
    const QColor on = card.accent();
    const double t = m_knob;
    painter.fillPath(capsule, StandardColors::mix(off, on, t));
    paintHoverHighlight(painter, capsule);

    const double diameter = track.height() - 2 * KnobInset;
    // For the 26 × 15 track: diameter 12 and travel 26 − 3 − 12 = 11, so the knob's left edge runs
    // from 1.5 to 12.5 past the track's left.
    const double travel = track.width() - 2 * KnobInset - diameter;
    const QRectF knob(track.left() + KnobInset + travel * t, track.top() + KnobInset, diameter, diameter);
    painter.setPen(Qt::NoPen);
    // A faint shadow half a pixel lower, then the white knob over it.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

} // namespace Tavelin
