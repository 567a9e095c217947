/*
 * Draws one accent ring around whichever widget in the column holds keyboard focus. Each
 * application focus change goes to follow, which keeps only widgets inside the column whose window
 * is active. watch filters the target and each of its ancestors, so any move, resize, show or hide
 * calls place. place then sizes this widget around the target and raises it above its siblings.
 */
#include "ui/CardFocusFrame.h"

#include "ui/kit/CardEnvironment.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

constexpr double RingWidth = 2;
constexpr double Gap = 2;

} // namespace

CardFocusFrame::CardFocusFrame(QWidget *column)
    : QWidget(column)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void CardFocusFrame::watch(QWidget *widget, bool on)
{
    // The control moves with its page and scroll area: watch it and everything up to the column.
    for (QWidget *each = widget; each && each != parentWidget(); each = each->parentWidget()) {
        if (on)
            each->installEventFilter(this);
        else
            each->removeEventFilter(this);
    }
}

void CardFocusFrame::follow(QWidget *focused)
{
    QWidget *column = parentWidget();
    const bool ours = focused && focused != column && column->isAncestorOf(focused) && focused->isActiveWindow();
    // The old target's ancestor chain is unfiltered first; otherwise its moves would keep
    // repositioning the ring after focus has left.
    if (m_target)
        watch(m_target, false);
    m_target = ours ? focused : nullptr;
    if (!m_target) {
        hide();
        return;
    }
    watch(m_target, true);
    place();
}

void CardFocusFrame::place()
{
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    // Gap 2 plus ring 2 gives 4 pixels on each side. paintEvent insets the stroke by half its
    // width, so the 2-pixel line fills the outer band and leaves a 2-pixel gap before the control.
    const int margin = int(std::ceil(Gap + RingWidth));
    const QRect around(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    setGeometry(around.adjusted(-margin, -margin, margin, margin));
    raise();
    show();
    update();
}

bool CardFocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CardFocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(RingWidth / 2, RingWidth / 2, -RingWidth / 2, -RingWidth / 2);
    // Capsules keep their shape; larger controls get the card's soft corners.
    const double radius = std::min(ring.height() / 2, 12.0);
    painter.setPen(QPen(CardEnvironment::of(this).style().accent(), RingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, radius, radius);
}

} // namespace Tavelin
