/*
 * Shared drawing helpers for the record and disc styles, all placed about the fixed centre of the
 * 180-point square. The bounds functions report how far the matching painters reach, blur
 * included, so callers can size the layers they keep, and coverKey names the inputs a cover
 * picture depends on.
 */
#include "ui/visuals/RecordLayers.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftClip.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/CoverArt.h"
#include "ui/visuals/MusicVisualFrame.h"

namespace Tavelin {

namespace {

constexpr double floorShadowBlur = 10;
constexpr double floorShadowDrop = 73;
constexpr double accentGlowBlur = 12;

// The blur fades out three standard deviations from the shape, plus a pixel of rounding.
QRectF blurReach(const QRectF &shape, double radius)
{
    // Example: a blur of 10 widens each side by 3 × 10 + 2 = 32 points.
    const double margin = 3 * radius + 2;
    return shape.adjusted(-margin, -margin, margin, margin);
}

} // namespace

QRectF RecordLayers::floorShadowBounds(double width, double height)
{
    // The ellipse's centre sits 73 points below the square's centre, at y = 163.
    return blurReach(Shapes::centred(centre + QPointF(0, floorShadowDrop), width, height), floorShadowBlur);
}

QRectF RecordLayers::accentGlowBounds(double diameter)
{
    return blurReach(Shapes::centred(centre, diameter, diameter), accentGlowBlur);
}

QRectF RecordLayers::circleBounds(double diameter)
{
    // Two extra points, one per side, hold the anti-aliased edge.
    return Shapes::centred(centre, diameter + 2, diameter + 2);
}

QString RecordLayers::coverKey(const MusicVisualFrame &frame)
{
    // The accent joins the artwork's cache key because CoverArt::paint draws with it too.
    return QString::number(frame.artwork.cacheKey()) + QLatin1Char('/') + frame.accent.name(QColor::HexArgb);
}

void RecordLayers::floorShadow(QPainter &painter, double width, double height, double opacity)
{
    const QRectF ellipse = Shapes::centred(centre + QPointF(0, floorShadowDrop), width, height);
    BlurLayer::drawBlurred(painter, ellipse, floorShadowBlur, [&](QPainter &layer) {
        Shapes::fillEllipse(layer, ellipse, StandardColors::withOpacity(Qt::black, opacity));
    });
}

void RecordLayers::accentGlow(QPainter &painter, double diameter, const QColor &color)
{
    const QRectF circle = Shapes::centred(centre, diameter, diameter);
    BlurLayer::drawBlurred(painter, circle, accentGlowBlur,
                           [&](QPainter &layer) { Shapes::fillEllipse(layer, circle, color); });
}

void RecordLayers::coverInCircle(QPainter &painter, const MusicVisualFrame &frame, double scale, double diameter)
{
    SoftClip::draw(painter, Shapes::circlePath(centre, diameter), [&](QPainter &layer) {
        layer.translate(centre);
        // Translate, scale, then translate back by half the cover side, so the cover's own centre
        // lands on the square's centre.
        layer.scale(scale, scale);
        layer.translate(-CoverArt::side / 2, -CoverArt::side / 2);
        CoverArt::paint(layer, frame.artwork, frame.accent);
    });
}

void RecordLayers::sweep(QPainter &painter, double diameter, double startAngle, const QGradientStops &stops,
                         QPainter::CompositionMode mode)
{
    painter.save();
    // save and restore confine the blend mode to this sweep.
    painter.setCompositionMode(mode);
    SoftClip::fillCoarse(painter, Shapes::circlePath(centre, diameter), Gradients::angular(centre, startAngle, stops),
                         sweepResolution);
    painter.restore();
}

void RecordLayers::rotateAboutCentre(QPainter &painter, double degrees)
{
    // Moving to the centre first makes the rotation turn about the centre rather than the origin.
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
}

} // namespace Tavelin
