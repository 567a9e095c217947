/*
 * Paints a turntable record by handing each part to a layer of MusicVisualLayers, with a key and a
 * callback that paints it. paint works from the back to the front: floor shadow, accent glow, the
 * turning record face, the still grooves, the swaying sheen, then rim, hub and tone arm on top.
 * Every angle and opacity comes from the frame's phase after finitePhase. The only part drawn
 * turned with the record is the face holding the cover, so the round grooves and rim can stay
 * upright.
 */
#include "ui/visuals/VinylStyle.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"
#include "ui/visuals/PlaybackClock.h"
#include "ui/visuals/RecordLayers.h"

#include <QPolygonF>

#include <cmath>

namespace Tavelin {

namespace {

using SC = StandardColors;
// Every circle below shares this centre, so the grooves, rim and hub line up with the bounds that
// RecordLayers computes.
constexpr QPointF centre = RecordLayers::centre;

// The arm runs from the pivot at (170, 12), which paintToneArm draws at the same point, down to
// its end near (139, 108), where the head sits.
QPolygonF toneArm()
{
    return QPolygonF({QPointF(170, 12), QPointF(161, 76), QPointF(139, 108)});
}

// save and restore keep this pen and the empty brush out of the caller's painter state. Round caps
// round off the arm's two ends, and the miter join keeps its bend sharp.
void strokePolyline(QPainter &painter, const QPolygonF &line, const QBrush &brush, double width)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter.drawPolyline(line);
    painter.restore();
}

} // namespace

double VinylStyle::recordAngle(double phase)
{
    return turnAngle(30, phase);
}

// Phase 0 gives −18 degrees, and phase π/0.9 (about 3.49) gives the top of the swing at −2.
double VinylStyle::sheenAngle(double phase)
{
    return 16 * std::sin(0.45 * finitePhase(phase)) - 18;
}

// Stays between 0.095 and 0.165; phase 0 gives 0.13.
double VinylStyle::glowOpacity(double phase)
{
    return 0.13 + 0.035 * std::sin(0.7 * finitePhase(phase));
}

void VinylStyle::paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers)
{
    // One phase serves every angle and opacity below, so the record, sheen and glow all move on
    // the same clock.
    const double phase = finitePhase(frame.phase);
    // The key is a constant because the floor shadow uses no frame data.
    layers.shadow.draw(painter, RecordLayers::floorShadowBounds(146, 24), QStringLiteral("vinyl"),
                       [](QPainter &layer) { RecordLayers::floorShadow(layer, 146, 24, 0.55); });
    // Drawn opaque once and faded per frame: a blurred colour scales with its opacity.
    layers.glow.draw(
        painter, RecordLayers::accentGlowBounds(175), frame.accent.name(QColor::HexArgb),
        [&](QPainter &layer) { RecordLayers::accentGlow(layer, 175, frame.accent); }, glowOpacity(phase));

    // Only the cover shows which way the record is turned; the rest is round.
    const QRectF record = RecordLayers::circleBounds(174);
    // The key includes the cover key, so a frame with another cover gets a different key. The face
    // is turned by recordAngle about RecordLayers::centre.
    layers.turning.drawTurned(painter, record, QStringLiteral("vinyl/") + RecordLayers::coverKey(frame),
                              RecordLayers::centre, recordAngle(phase),
                              [&](QPainter &layer) { paintRecordFace(layer, frame); });
    // The grooves come after the turning face so they lie over the cover.
    layers.still.draw(painter, record, QStringLiteral("vinyl"), [](QPainter &layer) { paintGrooves(layer); });

    // Sheen: a fixed light that sways a little.
    layers.sheen.drawTurned(
        painter, RecordLayers::circleBounds(170), QStringLiteral("vinyl"), RecordLayers::centre, sheenAngle(phase),
        [](QPainter &layer) { paintSheen(layer); }, QPainter::CompositionMode_Screen);

    // The full square grown by 8 on every side: a side of S gives the rectangle (−8, −8, S+16,
    // S+16).
    layers.top.draw(painter, QRectF(0, 0, MusicVisualFrame::side, MusicVisualFrame::side).adjusted(-8, -8, 8, 8),
                    QStringLiteral("vinyl"), [](QPainter &layer) {
                        // The rim and hub go first, so the arm lies over the rim where they cross.
                        paintRimAndHub(layer);
                        paintToneArm(layer);
                    });
}

void VinylStyle::paintSheen(QPainter &painter)
{
    const QGradientStops sheen = {{0, Qt::transparent},     {0.12, SC::withOpacity(Qt::white, 0.28)},
                                  {0.23, Qt::transparent},  {0.5, Qt::transparent},
                                  {0.64, SC::withOpacity(Qt::white, 0.17)}, {0.76, Qt::transparent},
                                  {1, Qt::transparent}};
    // Two bright bands peak at 0.12 and 0.64 of the sweep and fade out by 0.23 and 0.76. Screen
    // mode can only lighten what lies beneath.
    RecordLayers::sweep(painter, 170, 0, sheen, QPainter::CompositionMode_Screen);
}

void VinylStyle::paintRimAndHub(QPainter &painter)
{
    // The square has the same 173 as the stroked circle; the diagonal gradient alternates light
    // and black along the rim.
    const QRectF rim = Shapes::centred(centre, 173, 173);
    Shapes::strokeCircle(painter, centre, 173,
                         Gradients::diagonal(rim, Gradients::evenly({SC::withOpacity(Qt::white, 0.65), Qt::black,
                                                                     SC::withOpacity(Qt::white, 0.17), Qt::black})),
                         1.8);
    Shapes::fillCircle(painter, centre, 12,
                       Gradients::diagonal(Shapes::centred(centre, 12, 12), Gradients::evenly({SC::gray(), Qt::black})));
    // The black fill goes after the 12-wide gradient, so only a ring of the gradient shows around
    // it.
    Shapes::fillCircle(painter, centre, 6, QColor(Qt::black));
    Shapes::strokeCircle(painter, centre, 6, SC::withOpacity(Qt::white, 0.5), 0.6);
}

void VinylStyle::paintRecordFace(QPainter &painter, const MusicVisualFrame &frame)
{
    // This faint fill is wider (174) than the cover's 168, so a thin edge shows around the cover.
    Shapes::fillCircle(painter, centre, 174, SC::white(0.035));
    RecordLayers::coverInCircle(painter, frame, 0.93, 168);
}

void VinylStyle::paintGrooves(QPainter &painter)
{
    Shapes::fillCircle(painter, centre, 168, SC::withOpacity(Qt::black, 0.1));
    QList<Gradients::Ring> grooves;
    for (int i = 0; i < 30; ++i) {
        // The radius falls from 81 at i = 0 to 18.65 at i = 29 (87 − (6 + 62.35)).
        const double radius = 87 - (6 + 2.15 * i);
        // Every third ring (i = 0, 3, …, 27, ten in all) is a wider dark groove; the other twenty
        // are thin light ones.
        if (i % 3 == 0)
            grooves.append({radius, 0.65, SC::withOpacity(Qt::black, 0.32)});
        else
            grooves.append({radius, 0.4, SC::withOpacity(Qt::white, 0.13)});
    }
    // The last argument is one device pixel in painter units, for example 0.5 at a device scale of
    // 2.
    Shapes::fillCircle(painter, centre, 174, Gradients::rings(centre, grooves, 1 / BlurLayer::deviceScale(painter)));
    // A dark ring, then a lighter one just inside it, mark the edge of the inner area.
    Shapes::strokeCircle(painter, centre, 48, SC::withOpacity(Qt::black, 0.3), 1);
    Shapes::strokeCircle(painter, centre, 45, SC::withOpacity(Qt::white, 0.18), 0.6);
}

void VinylStyle::paintToneArm(QPainter &painter)
{
    const QPolygonF arm = toneArm();
    // The shadow is the arm moved by (2, 3). Its bounds grow by 3 on each side to give the blur of
    // 2 room, and it is drawn before the arm so the arm covers it.
    const QPolygonF shadow = arm.translated(2, 3);
    BlurLayer::drawBlurred(painter, shadow.boundingRect().adjusted(-3, -3, 3, 3), 2, [&](QPainter &layer) {
        strokePolyline(layer, shadow, SC::withOpacity(Qt::black, 0.6), 6);
    });
    strokePolyline(painter, arm,
                   Gradients::horizontal(arm.boundingRect(), Gradients::evenly({SC::white(0.3), Qt::white, SC::gray()})),
                   3.5);

    painter.save();
    // Moves the origin to the arm's end and tilts it 34 degrees, so the 7 × 14 rectangle centred
    // on the origin becomes the head. restore keeps the pivot below untransformed.
    painter.translate(137, 109);
    painter.rotate(34);
    Shapes::fillRoundedRect(painter, QRectF(-3.5, -7, 7, 14), 2, SC::white(0.08));
    painter.restore();

    const QPointF pivot(170, 12);
    const QRectF pivotRect = Shapes::centred(pivot, 13, 13);
    // The pivot is drawn last, over the arm's upper end.
    Shapes::fillCircle(painter, pivot, 13,
                       Gradients::vertical(pivotRect, Gradients::evenly({SC::gray().lighter(135), SC::gray()})));
    Shapes::strokeCircle(painter, pivot, 13, SC::withOpacity(Qt::white, 0.6), 0.8);
}

} // namespace Tavelin
