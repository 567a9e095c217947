/*
 * Scrolls content one way with both Qt scroll bars hidden and draws its own thin capsule over the
 * viewport's edge instead. The capsule is a child widget that reads the active scroll bar each
 * time it paints. The area moves, shows or hides, raises and repaints it whenever a bar's value or
 * range changes, the area resizes or the viewport asks for layout. Wheel notches are turned into
 * steps on the active bar, so a vertical wheel also drives a horizontal strip.
 */
#include "ui/kit/CardScrollArea.h"

#include "ui/kit/CardEnvironment.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace Tavelin {

namespace {

constexpr double Thickness = 3;
constexpr double EdgeInset = 1;
constexpr double IndicatorOpacity = 0.28;
// The shortest the thumb gets, so very long content still shows a visible capsule.
constexpr double MinimumThumb = 16;

} // namespace

// The thumb of a scroll area, drawn over its content's edge.
class ScrollIndicator : public QWidget
{
public:
    ScrollIndicator(CardScrollArea *area)
        : QWidget(area)
        , m_area(area)
    {
        // The capsule lies over the content, so clicks and wheel turns must reach the content
        // under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QScrollBar *bar = m_area->activeScrollBar();
        // The whole content in scroll units: the range plus one page.
        const double span = bar->maximum() - bar->minimum() + bar->pageStep();
        // Without overflow nothing is drawn; this also keeps the division below from dividing by
        // zero.
        if (span <= 0 || bar->maximum() <= bar->minimum())
            return;
        const bool horizontal = m_area->orientation() == Qt::Horizontal;
        const double length = horizontal ? width() : height();
        const double thumb = std::max(MinimumThumb, length * bar->pageStep() / span);
        // For example, with range 0–300 and page 100 (span 400) on a 200 px track, the thumb is 50
        // px; at value 150 it starts at (200 − 50) × 150 / 300 = 75 px.
        const double offset = (length - thumb) * (bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
        const QRectF box = horizontal ? QRectF(offset, 0, thumb, Thickness) : QRectF(0, offset, Thickness, thumb);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(box, Thickness / 2, Thickness / 2);
        painter.fillPath(capsule, CardEnvironment::of(this).style().color(Tone::Foreground, IndicatorOpacity));
    }

private:
    CardScrollArea *m_area;
};

CardScrollArea::CardScrollArea(Qt::Orientation orientation, QWidget *parent)
    : QScrollArea(parent)
    , m_orientation(orientation)
    , m_indicator(new ScrollIndicator(this))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    // Both bars are watched; updateIndicator only reads the one the orientation picks.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &CardScrollArea::updateIndicator);
        connect(bar, &QScrollBar::rangeChanged, this, &CardScrollArea::updateIndicator);
    }
}

void CardScrollArea::setContent(QWidget *content)
{
    setWidget(content);
    content->setAutoFillBackground(false);
    content->setAttribute(Qt::WA_TranslucentBackground);
}

QScrollBar *CardScrollArea::activeScrollBar() const
{
    return m_orientation == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
}

bool CardScrollArea::overflows() const
{
    return activeScrollBar()->maximum() > activeScrollBar()->minimum();
}

void CardScrollArea::wheelEvent(QWheelEvent *event)
{
    // angleDelta is in eighths of a degree, 120 per usual notch; a horizontal strip under a purely
    // vertical wheel takes the vertical turn as horizontal.
    QPoint delta = event->angleDelta();
    if (m_orientation == Qt::Horizontal && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const int steps = m_orientation == Qt::Horizontal ? delta.x() : delta.y();
    QScrollBar *bar = activeScrollBar();
    const int before = bar->value();
    // One notch of 120 moves 3 single steps; turning the wheel away moves back toward the start.
    bar->setValue(bar->value() - steps * bar->singleStep() / 40);
    // Accepted only when the bar moved, so at either end the wheel goes on to the parent and can
    // scroll it.
    event->setAccepted(bar->value() != before);
}

void CardScrollArea::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the viewport first, so the indicator is placed against its new
    // geometry.
    QScrollArea::resizeEvent(event);
    updateIndicator();
}

bool CardScrollArea::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        updateIndicator();
    return QScrollArea::viewportEvent(event);
}

void CardScrollArea::updateIndicator()
{
    // QRect::bottom() and right() are one pixel short of the edge, hence the +1. For a viewport
    // 100 px high from 0, the strip runs 96–98 and leaves 1 px free.
    const QRect area = viewport()->geometry();
    if (m_orientation == Qt::Horizontal)
        m_indicator->setGeometry(area.left(), int(area.bottom() - Thickness - EdgeInset + 1), area.width(), int(Thickness));
    else
        m_indicator->setGeometry(int(area.right() - Thickness - EdgeInset + 1), area.top(), int(Thickness), area.height());
    m_indicator->setVisible(overflows());
    // Raised on each update so the content widget, set after construction, never covers it.
    m_indicator->raise();
    m_indicator->update();
}

} // namespace Tavelin
