/*
 * A button whose child widgets let the pointer through. It paints a rounded highlight behind them:
 * a foreground fill while held down, otherwise CardButton's hover highlight.
 */
#include "ui/kit/ContentButton.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>

namespace Tavelin {

ContentButton::ContentButton(double radius, QWidget *parent)
    : CardButton(parent)
    , m_radius(radius)
{
}

void ContentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (isDown())
        painter.fillPath(shape, style().color(Tone::Foreground, PressedHighlightOpacity));
    else
        paintHoverHighlight(painter, shape);
}

void ContentButton::childEvent(QChildEvent *event)
{
    CardButton::childEvent(event);
    // Each widget child is made mouse-transparent as it is added; other objects are left alone.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace Tavelin
