/*
 * A timer started on show and stopped on hide moves m_step on by one spoke per tick. Each paint
 * draws every spoke, with opacity falling by how far it lags the current step. sizeHint comes from
 * the diameter, but the drawing scales to the smaller of the widget's width and height.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/CardEnvironment.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace Tavelin {

Spinner::Spinner(double diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("In progress"));
}

QSize Spinner::sizeHint() const
{
    // Rounded up so a fractional diameter is not cut off.
    const int side = int(std::ceil(m_diameter));
    return QSize(side, side);
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // At 1000 / 8 = 125 ms per step, the spinner makes one full turn a second; a coarse timer may
    // drift slightly.
    m_timer.start(StepMilliseconds, Qt::CoarseTimer, this);
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::timerEvent(QTimerEvent *event)
{
    // Timers other than this one go to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Wraps from 7 back to 0.
    m_step = (m_step + 1) % Spokes;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    const QPointF centre = QRectF(rect()).center();
    const double outer = std::min(width(), height()) / 2.0;
    const double inner = outer * 0.45;
    const double thickness = std::max(1.0, outer * 0.28);
    for (int i = 0; i < Spokes; ++i) {
        // The spoke at the current step is the brightest; the ones behind it fade.
        const int age = (m_step - i + Spokes) % Spokes;
        QPen pen(card.color(Tone::Secondary, 1.0 - age * 0.11), thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Subtracting π/2 puts spoke 0 at the top, and since y points down, later spokes follow
        // clockwise.
        const double angle = 2 * M_PI * i / Spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The outer end is pulled in by half the thickness so the round cap stays within the outer
        // radius.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - thickness / 2));
    }
}

} // namespace Tavelin
