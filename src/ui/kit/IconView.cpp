/*
 * A fixed-size widget that paints one icon centred in itself; it keeps the icon's cache key so
 * setting the same icon again skips the repaint.
 */
#include "ui/kit/IconView.h"

#include <QPainter>

#include <cmath>

namespace Tavelin {

IconView::IconView(double side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setIcon(const QIcon &icon)
{
    if (icon.cacheKey() == m_iconKey)
        return;
    m_icon = icon;
    m_iconKey = icon.cacheKey();
    update();
}

QSize IconView::sizeHint() const
{
    // The side is rounded up, so 15.5 gives 16.
    const int side = int(std::ceil(m_side));
    return QSize(side, side);
}

void IconView::paintEvent(QPaintEvent *)
{
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    const QSize side = sizeHint();
    const QRect box(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side);
    m_icon.paint(&painter, box);
}

} // namespace Tavelin
