/*
 * A thin rounded progress bar that keeps its own fraction for painting while also driving
 * QProgressBar's integer value over 0 to Steps. setProgress clamps the fraction; paintEvent draws
 * a faint full-width track and an accent-coloured part over it.
 */
#include "ui/kit/LinearProgress.h"

#include "ui/kit/CardEnvironment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

constexpr double BarHeight = 4;
constexpr double TrackOpacity = 0.14;
// A fine integer range so the base class's value follows the fraction closely: 0.12345 becomes
// 1235.
constexpr int Steps = 10000;

} // namespace

LinearProgress::LinearProgress(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, Steps);
    setTextVisible(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgress::setProgress(double value, double total)
{
    double fraction = 0;
    // NaN, infinities and a total of zero or less give 0; otherwise the ratio is clamped, so 15 of
    // 10 gives 1.
    if (std::isfinite(value) && std::isfinite(total) && total > 0)
        fraction = std::clamp(value / total, 0.0, 1.0);
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    setValue(int(std::lround(fraction * Steps)));
    update();
}

QSize LinearProgress::sizeHint() const
{
    return QSize(160, int(BarHeight));
}

QSize LinearProgress::minimumSizeHint() const
{
    return QSize(10, int(BarHeight));
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardStyle &card = CardEnvironment::of(this).style();
    const QRectF track(0, (height() - BarHeight) / 2, width(), BarHeight);
    QPainterPath whole;
    whole.addRoundedRect(track, BarHeight / 2, BarHeight / 2);
    painter.fillPath(whole, card.color(Tone::Foreground, TrackOpacity));
    // At zero only the track is drawn.
    if (m_fraction <= 0)
        return;
    QPainterPath filled;
    filled.addRoundedRect(QRectF(track.left(), track.top(), track.width() * m_fraction, BarHeight), BarHeight / 2,
                          BarHeight / 2);
    painter.fillPath(filled, card.accent());
}

} // namespace Tavelin
