#pragma once

#include <QPainter>
#include <QRectF>

#include <functional>

namespace Tavelin {

// Qt's raster engine hands any fill of more than about 95 rows to its GUI thread pool and
// waits for it. The card's animated fills are small and frequent: waking those threads and
// switching to them costs more than the fill itself (on two cores, most of the app's CPU while
// a record turns). Cutting a fill into bands of fewer rows keeps each one on this thread.
namespace RowBands {

// Rows of device pixels in one band, below the engine's threshold.
constexpr int Rows = 64;

// Calls `fill` once per band of `bounds` (in the painter's coordinates), clipped to the band.
// `fill` may change the painter's state: each call starts from the state the painter had, and
// the painter is left in it. Painters that turn or skew get a single unclipped call.
void fill(QPainter &painter, const QRectF &bounds, const std::function<void(QPainter &)> &fill);

} // namespace RowBands

} // namespace Tavelin
