/*
 * Draws a turning disc in six stacked layers, from back to front: floor shadow, pulsing accent
 * glow, the turning face with the cover, still tracks, a swaying sheen blended with Screen, and
 * the hub rings. Each layer is drawn once into its cache under a key, and on later frames it is
 * only copied or turned. The glow's key is the accent, and the face's key includes the cover, so a
 * change of either redraws that layer. Only the face and the sheen move with the phase; the tracks
 * and the hub are round and stay put.
 */
#include "ui/visuals/DiscStyle.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"
#include "ui/visuals/PlaybackClock.h"
#include "ui/visuals/RecordLayers.h"

#include <cmath>

namespace Tavelin {

namespace {

using SC = StandardColors;
constexpr QPointF centre = RecordLayers::centre;

} // namespace

double DiscStyle::discAngle(double phase)
{
    return turnAngle(30, phase);
}

double DiscStyle::sheenAngle(double phase)
{
    // Swings between −25° and 25°, with a period of 4π ≈ 12.6 phase units.
    return 25 * std::sin(0.5 * finitePhase(phase));
}

double DiscStyle::glowOpacity(double phase)
{
    // Pulses between 0.15 and 0.23 opacity, with a period of about 10.5 phase units.
    return 0.19 + 0.04 * std::sin(0.6 * finitePhase(phase));
}

void DiscStyle::paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers)
{
    const double phase = finitePhase(frame.phase);
    layers.shadow.draw(painter, RecordLayers::floorShadowBounds(145, 22), QStringLiteral("disc"),
                       [](QPainter &layer) { RecordLayers::floorShadow(layer, 145, 22, 0.4); });
    // Drawn opaque once and faded per frame: a blurred colour scales with its opacity.
    layers.glow.draw(
        painter, RecordLayers::accentGlowBounds(176), frame.accent.name(QColor::HexArgb),
        [&](QPainter &layer) { RecordLayers::accentGlow(layer, 176, frame.accent); }, glowOpacity(phase));

    // The face, the tracks and the hub share one bounds rectangle, so they line up exactly.
    const QRectF disc = RecordLayers::circleBounds(174);
    layers.turning.drawTurned(painter, disc, QStringLiteral("disc/") + RecordLayers::coverKey(frame),
                              RecordLayers::centre, discAngle(phase),
                              [&](QPainter &layer) { paintDiscFace(layer, frame); });
    // The tracks are round: they look the same however the disc is turned.
    layers.still.draw(painter, disc, QStringLiteral("disc"), [](QPainter &layer) { paintTracks(layer); });

    // Screen blending only lightens, so the turning sheen brightens the disc and never darkens it.
    layers.sheen.drawTurned(
        painter, RecordLayers::circleBounds(171), QStringLiteral("disc"), RecordLayers::centre, sheenAngle(phase),
        [](QPainter &layer) { paintSheen(layer); }, QPainter::CompositionMode_Screen);

    layers.top.draw(painter, disc, QStringLiteral("disc"), [](QPainter &layer) { paintHub(layer); });
}

void DiscStyle::paintSheen(QPainter &painter)
{
    // Two soft bands in the sweep, a white one peaking at 0.14 and a cyan one at 0.68, with
    // transparent stops between them, so the highlights slide around the disc as the layer turns.
    const QGradientStops sheen = {{0, Qt::transparent},    {0.14, SC::withOpacity(Qt::white, 0.5)},
                                  {0.25, Qt::transparent}, {0.55, Qt::transparent},
                                  {0.68, SC::withOpacity(SC::cyan(), 0.25)}, {0.8, Qt::transparent}};
    RecordLayers::sweep(painter, 171, 0, sheen, QPainter::CompositionMode_Screen);
}

void DiscStyle::paintHub(QPainter &painter)
{
    Shapes::strokeCircle(painter, centre, 173, SC::withOpacity(Qt::white, 0.7), 1);
    Shapes::fillCircle(painter, centre, 34, SC::withOpacity(Qt::white, 0.35));
    Shapes::strokeCircle(painter, centre, 34, SC::withOpacity(Qt::white, 0.85), 1.4);
    Shapes::strokeCircle(painter, centre, 25, SC::withOpacity(Qt::black, 0.25), 2);
    Shapes::fillCircle(painter, centre, 16, SC::white(0.045));
    Shapes::strokeCircle(painter, centre, 16, SC::withOpacity(Qt::white, 0.55), 0.7);
}

void DiscStyle::paintDiscFace(QPainter &painter, const MusicVisualFrame &frame)
{
    RecordLayers::sweep(painter, 174, 0,
                        Gradients::evenly({Qt::white, SC::cyan(), SC::gray(), SC::pink(), Qt::white, SC::blue(),
                                           SC::gray(), Qt::white}));
    RecordLayers::coverInCircle(painter, frame, 0.92, 166);

    // A faint sweep blended with Screen over the cover gives it the disc's shimmer without hiding
    // the picture.
    RecordLayers::sweep(painter, 166, 0,
                        Gradients::evenly({SC::withOpacity(Qt::white, 0.06), SC::withOpacity(SC::cyan(), 0.18),
                                           Qt::transparent, SC::withOpacity(SC::pink(), 0.18), Qt::transparent,
                                           SC::withOpacity(Qt::white, 0.2), Qt::transparent}),
                        QPainter::CompositionMode_Screen);
}

void DiscStyle::paintTracks(QPainter &painter)
{
    QList<Gradients::Ring> tracks;
    // Eight rings whose first value runs from 82 down to 73.6 in steps of 1.2.
    for (int i = 0; i < 8; ++i)
        tracks.append({87 - (5 + 1.2 * i), 0.4, SC::withOpacity(Qt::white, 0.14)});
    // The last argument is the size of one device pixel in the painter's units, taken from the
    // painter's scale at the time of drawing.
    Shapes::fillCircle(painter, centre, 174, Gradients::rings(centre, tracks, 1 / BlurLayer::deviceScale(painter)));
}

} // namespace Tavelin
