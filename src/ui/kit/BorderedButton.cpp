/*
 * Paints a CardButton as a rounded rectangle, filled and outlined in faint foreground tones, with
 * its text centred. The size hint is the text's advance and line height plus fixed padding.
 */
#include "ui/kit/BorderedButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Tavelin {

namespace {

// Padding on each side, in points: text 60 wide and 14 high gives an 80×22 hint.
constexpr double PaddingH = 10;
constexpr double PaddingV = 4;
constexpr double Radius = 6;
constexpr double BodyOpacity = 0.1;
constexpr double RimOpacity = 0.12;

} // namespace

BorderedButton::BorderedButton(const QString &text, double pointSize, QWidget *parent)
    : CardButton(parent)
{
    setText(text);
    setFont(TextStyle::of(pointSize, QFont::Medium).font());
    // A fixed policy keeps layouts at sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BorderedButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * PaddingH)),
                 int(std::ceil(metrics.height() + 2 * PaddingV)));
}

void BorderedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = style();
    // Inset by half a pixel so the one-pixel rim lies on pixel centres and is not half clipped at
    // the edge.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, Radius, Radius);
    // Body and rim dim only when disabled; the text uses contentOpacity, which also dims while
    // pressed.
    painter.setOpacity(isEnabled() ? 1.0 : DisabledOpacity);
    painter.fillPath(shape, card.color(Tone::Foreground, BodyOpacity));
    paintHoverHighlight(painter, shape);
    painter.strokePath(shape, QPen(card.color(Tone::Foreground, RimOpacity), 1));
    painter.setOpacity(contentOpacity());
    painter.setFont(font());
    painter.setPen(card.foreground());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

} // namespace Tavelin
