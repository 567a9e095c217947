/*
 * Draws the compact strip's small record. A disc turned by the playback phase shows artwork
 * clipped to a circle, or a theme-colour gradient when there is none, with up to five fine
 * grooves. An angular sheen, a rim and a black spindle hole are then drawn unrotated over it.
 */
#include "ui/visuals/MiniatureRecord.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftClip.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/CoverArt.h"
#include "ui/visuals/PlaybackClock.h"

namespace Tavelin {

namespace {

using SC = StandardColors;

} // namespace

double MiniatureRecord::angle(double phase)
{
    // 24 degrees per phase unit is 360 divided by 15, one turn every 15 seconds.
    return turnAngle(24, phase);
}

void MiniatureRecord::paint(QPainter &painter, const QRectF &box, const QImage &artwork, const QColor &primary,
                            const QColor &secondary, double phase)
{
    const double side = std::min(box.width(), box.height());
    // Written as a negation so that a NaN side also returns, along with zero or negative sizes.
    if (!(side > 0))
        return;
    const QPointF centre = box.center();
    const QRectF square = Shapes::centred(centre, side, side);

    // Only the face, artwork and grooves turn. The sheen and outline after restore stay fixed, so
    // the light seems to hold still over a spinning disc.
    painter.save();
    painter.translate(centre);
    painter.rotate(angle(phase));
    painter.translate(-centre);
    Shapes::fillCircle(painter, centre, side, SC::white(0.13));
    if (!artwork.isNull()) {
        SoftClip::draw(painter, Shapes::circlePath(centre, side),
                       [&](QPainter &layer) { CoverArt::drawFilling(layer, artwork, square); });
    } else {
        Shapes::fillCircle(painter, centre, side,
                           Gradients::diagonal(square, Gradients::evenly({SC::withOpacity(primary, 0.9),
                                                                          SC::withOpacity(secondary, 0.5),
                                                                          SC::white(0.04)})));
    }
    // Groove i lies 2 + 1.6·i points inside the edge. For a side of 28 the radii are 12, 10.4,
    // 8.8, 7.2 and 5.6. Any groove whose radius would reach zero is dropped, and with none left
    // nothing is filled.
    QList<Gradients::Ring> grooves;
    for (int i = 0; i < 5; ++i) {
        const double radius = side / 2 - (2 + 1.6 * i);
        if (radius > 0)
            grooves.append({radius, 0.35, SC::withOpacity(Qt::black, 0.3)});
    }
    if (!grooves.isEmpty())
        Shapes::fillCircle(painter, centre, side, Gradients::rings(centre, grooves, 1 / BlurLayer::deviceScale(painter)));
    painter.restore();

    Shapes::fillCircle(painter, centre, side,
                       Gradients::angular(centre, 0,
                                          Gradients::evenly({SC::withOpacity(Qt::white, 0.25), Qt::transparent,
                                                             SC::withOpacity(Qt::white, 0.12), Qt::transparent,
                                                             SC::withOpacity(Qt::white, 0.25)})));
    Shapes::strokeCircle(painter, centre, side, SC::withOpacity(Qt::white, 0.3), 0.6);
    // The spindle hole is a fixed 4 points across, whatever the record's size.
    Shapes::fillCircle(painter, centre, 4, QColor(Qt::black));
    Shapes::strokeCircle(painter, centre, 4, SC::withOpacity(Qt::white, 0.6), 0.4);
}

} // namespace Tavelin
