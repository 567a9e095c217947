#include "ui/kit/RowBands.h"

#include "ui/kit/RepaintedArea.h"

#include <algorithm>
#include <cmath>

namespace Tavelin::RowBands {

void fill(QPainter &painter, const QRectF &bounds, const std::function<void(QPainter &)> &fill)
{
    const QTransform toDevice = painter.deviceTransform();
    QRectF device = toDevice.mapRect(bounds);
    const bool upright = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    // Only the bands the pass repaints: a small repaint of a large fill costs a few bands.
    if (const std::optional<QRectF> repainted = RepaintedArea::deviceBounds(painter); upright && repainted) {
        device = device.intersected(repainted->adjusted(-1, -1, 1, 1));
        if (device.isEmpty())
            return;
    }
    if (!upright || !device.isValid() || device.height() <= Rows || device.height() > 1e6) {
        painter.save();
        fill(painter);
        painter.restore();
        return;
    }
    // Whole device rows, so neighbouring bands neither overlap nor leave a row between them.
    const QTransform toPainter = toDevice.inverted();
    const int top = int(std::floor(device.top()));
    const int bottom = int(std::ceil(device.bottom()));
    const QRectF columns(std::floor(device.left()) - 1, 0, std::ceil(device.width()) + 3, 0);
    for (int row = top; row < bottom; row += Rows) {
        const QRectF band(columns.left(), row, columns.width(), std::min(Rows, bottom - row));
        painter.save();
        painter.setClipRect(toPainter.mapRect(band), Qt::IntersectClip);
        fill(painter);
        painter.restore();
    }
}

} // namespace Tavelin::RowBands
