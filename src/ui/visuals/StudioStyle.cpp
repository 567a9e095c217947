/*
 * Draws the studio style: a translucent rounded backdrop, the cover in a 99-point rounded square,
 * and a row of capsule bars below it whose heights follow the phase. The album and the bar row are
 * centred vertically as one block, and albumRect and barRect give that layout to the painter and
 * to anything else that needs it.
 */
#include "ui/visuals/StudioStyle.h"

#include "ui/kit/Shapes.h"
#include "ui/kit/SoftClip.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/CoverArt.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/PlaybackClock.h"

#include <cmath>

namespace Tavelin {

namespace {

constexpr double side = MusicVisualFrame::side;
constexpr double albumSide = 99;
constexpr double spacing = 12;
constexpr double rowHeight = 32;
constexpr double barWidth = 4;
constexpr double barSpacing = 4;

double contentTop()
{
    // (180 − (99 + 12 + 32)) / 2 = 18.5, so the block spans y = 18.5 to 161.5.
    return (side - (albumSide + spacing + rowHeight)) / 2;
}

} // namespace

double StudioStyle::barHeight(int index, double phase, bool playing)
{
    if (!playing)
        return 5;
    // Heights run from 5 to 32, the full row height; the 0.8 step per index staggers neighbouring
    // bars.
    return 5 + 27 * std::abs(std::sin(0.8 * index + 3 * finitePhase(phase)));
}

double StudioStyle::barOpacity(int index)
{
    // Cycles 0.4, 0.55, 0.7, 0.85 every four bars.
    return 0.4 + 0.15 * (index % 4);
}

QRectF StudioStyle::albumRect()
{
    return QRectF((side - albumSide) / 2, contentTop(), albumSide, albumSide);
}

QRectF StudioStyle::barRect(int index, double height)
{
    // 16 × 4 + 15 × 4 = 124 points, leaving 28 on each side; the row centre is 18.5 + 99 + 12 + 16
    // = 145.5.
    const double rowWidth = barCount * barWidth + (barCount - 1) * barSpacing;
    const double rowCentre = contentTop() + albumSide + spacing + rowHeight / 2;
    const double left = (side - rowWidth) / 2 + index * (barWidth + barSpacing);
    // Centring on the row's middle makes each bar grow up and down alike.
    return QRectF(left, rowCentre - height / 2, barWidth, height);
}

void StudioStyle::paint(QPainter &painter, const MusicVisualFrame &frame)
{
    Shapes::fillRoundedRect(painter, QRectF(0, 0, side, side), 16, StandardColors::withOpacity(Qt::black, 0.25));

    const QRectF album = albumRect();
    SoftClip::draw(painter, Shapes::roundedRectPath(album, 10), [&](QPainter &layer) {
        layer.translate(album.center());
        layer.scale(0.55, 0.55);
        layer.translate(-CoverArt::side / 2, -CoverArt::side / 2);
        CoverArt::paint(layer, frame.artwork, frame.accent);
    });

    for (int i = 0; i < barCount; ++i)
        Shapes::fillCapsule(painter, barRect(i, barHeight(i, frame.phase, frame.playing)),
                            StandardColors::withOpacity(frame.accent, barOpacity(i)));
}

} // namespace Tavelin
