/*
 * Draws the sleeve style. paint() applies the sway on top of the caller's transform, clips the
 * cover and its moving glint to a rounded square, then adds the waveform badge in the bottom-right
 * corner inside the same sway. The sway, glint offset and glint opacity are plain functions of the
 * phase or the moving flag, so they can be computed without a painter.
 */
#include "ui/visuals/SleeveStyle.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftClip.h"
#include "ui/kit/StandardColors.h"
#include "ui/kit/Symbols.h"
#include "ui/visuals/CoverArt.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/PlaybackClock.h"

#include <QMatrix4x4>

#include <cmath>

namespace Tavelin {

namespace {

using SC = StandardColors;

constexpr double side = MusicVisualFrame::side;
constexpr double cornerRadius = 15;
constexpr double badgeSymbol = 16;
constexpr double badgePadding = 10;
constexpr double badgeInset = 8;

QPainterPath sleeveOutline()
{
    return Shapes::roundedRectPath(QRectF(0, 0, side, side), cornerRadius);
}

} // namespace

QTransform SleeveStyle::sway(double phase)
{
    const double p = finitePhase(phase);
    QMatrix4x4 turn;
    // Tilts by at most 2 degrees about an axis leaning mostly vertical, so the sleeve mainly
    // swings side to side.
    turn.rotate(float(2 * std::sin(0.6 * p)), 0.3f, 1.0f, 0.0f);
    // Perspective 1: the eye stands one view size away from the plane.
    const QTransform projected = turn.toTransform(float(side));
    const double scale = 1 + 0.012 * std::sin(1.1 * p);
    const QPointF centre(side / 2, side / 2);
    // QTransform composes left to right: move the centre to the origin, turn in perspective,
    // scale, then move back, so both sway and breathing happen about the centre.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * projected * QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(centre.x(), centre.y());
}

double SleeveStyle::glintOffset(double phase)
{
    // Swings up to 130 points either side of the centre.
    return 130 * std::sin(0.65 * finitePhase(phase));
}

double SleeveStyle::glintOpacity(bool moving)
{
    return moving ? 0.16 : 0.06;
}

void SleeveStyle::paint(QPainter &painter, const MusicVisualFrame &frame)
{
    painter.save();
    // Passing true combines the sway with the caller's transform instead of replacing it.
    painter.setTransform(sway(frame.phase), true);
    SoftClip::draw(painter, sleeveOutline(), [&](QPainter &layer) {
        CoverArt::paint(layer, frame.artwork, frame.accent);
        paintGlint(layer, frame);
    });
    paintBadge(painter, frame);
    painter.restore();
}

void SleeveStyle::paintGlint(QPainter &painter, const MusicVisualFrame &frame)
{
    const QRectF band(side / 2 - 27.5, 0, 55, side);
    painter.save();
    // The shift comes first, then the band is tilted 20 degrees about its own centre.
    painter.translate(glintOffset(frame.phase), 0);
    painter.translate(band.center());
    painter.rotate(20);
    painter.translate(-band.center());
    painter.fillRect(band, Gradients::diagonal(band, Gradients::evenly({Qt::transparent,
                                                                         SC::withOpacity(Qt::white, glintOpacity(frame.moving)),
                                                                         Qt::transparent})));
    painter.restore();
}

void SleeveStyle::paintBadge(QPainter &painter, const MusicVisualFrame &frame)
{
    // 16 + 2 × 10 = 36 points across, its centre 8 + 18 = 26 points in from the right and bottom
    // edges, at (154, 154).
    const double diameter = badgeSymbol + 2 * badgePadding;
    const QPointF centre(side - badgeInset - diameter / 2, side - badgeInset - diameter / 2);
    const QPainterPath circle = Shapes::circlePath(centre, diameter);
    // Ultra-thin material: the sleeve beneath, blurred and lightened.
    SoftClip::draw(painter, circle, [&](QPainter &layer) {
        // The whole cover is blurred into this layer, and the circle clip keeps only the part
        // under the badge.
        BlurLayer::drawBlurred(layer, circle.boundingRect(), 6, [&](QPainter &blurred) {
            CoverArt::paint(blurred, frame.artwork, frame.accent);
        });
        layer.fillPath(circle, SC::withOpacity(Qt::white, 0.18));
    });
    Symbols::draw(painter, QStringLiteral("waveform"), Shapes::centred(centre, diameter, diameter), badgeSymbol,
                  frame.accent);
}

} // namespace Tavelin
