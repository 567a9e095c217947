/*
 * Shared behaviour for card buttons. The style comes from the CardEnvironment found up the parent
 * chain. Opacity helpers dim the content while pressed or disabled, and a hover fill is painted
 * while the pointer is over the button. Enter, leave and enable changes repaint because the look
 * depends on them.
 */
#include "ui/kit/CardButton.h"

#include "ui/kit/CardEnvironment.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace Tavelin {

CardButton::CardButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // Reached with Tab when the card has the keyboard; a click never moves the focus.
    setFocusPolicy(Qt::TabFocus);
    // Without WA_Hover, Qt would not deliver the enter and leave events that drive the highlight.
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
    // paintHoverHighlight reads underMouse(), so a repaint adds or removes the highlight.
    update();
}

void CardButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void CardButton::keyPressEvent(QKeyEvent *event)
{
    // Enter presses, as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is ignored so keypad Enter counts; with any other modifier the key goes
    // to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CardButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // Opacity depends on isEnabled(), so enabling or disabling repaints.
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace Tavelin
