#include "ui/kit/CardButton.h"

#include "ui/kit/CardEnvironment.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace Tavelin {

CardButton::CardButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
}

const CardStyle &CardButton::style() const
{
    return CardEnvironment::of(this).style();
}

double CardButton::contentOpacity() const
{
    if (!isEnabled())
        return DisabledOpacity;
    return isDown() ? PressedOpacity : 1.0;
}

void CardButton::paintHoverHighlight(QPainter &painter, const QPainterPath &shape) const
{
    if (!isEnabled() || !underMouse())
        return;
    painter.fillPath(shape, style().color(Tone::Foreground, HoverOpacity));
}

void CardButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void CardButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void CardButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace Tavelin
