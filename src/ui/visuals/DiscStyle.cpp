#include "ui/visuals/DiscStyle.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/MusicVisualFrame.h"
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
    return 25 * std::sin(0.5 * finitePhase(phase));
}

double DiscStyle::glowOpacity(double phase)
{
    return 0.19 + 0.04 * std::sin(0.6 * finitePhase(phase));
}

void DiscStyle::paint(QPainter &painter, const MusicVisualFrame &frame)
{
    const double phase = finitePhase(frame.phase);
    RecordLayers::floorShadow(painter, 145, 22, 0.4);
    RecordLayers::accentGlow(painter, 176, SC::withOpacity(frame.accent, glowOpacity(phase)));

    painter.save();
    RecordLayers::rotateAboutCentre(painter, discAngle(phase));
    paintDisc(painter, frame);
    painter.restore();

    const QGradientStops sheen = {{0, Qt::transparent},    {0.14, SC::withOpacity(Qt::white, 0.5)},
                                  {0.25, Qt::transparent}, {0.55, Qt::transparent},
                                  {0.68, SC::withOpacity(SC::cyan(), 0.25)}, {0.8, Qt::transparent}};
    RecordLayers::sweep(painter, 171, sheenAngle(phase), sheen, QPainter::CompositionMode_Screen);

    Shapes::strokeCircle(painter, centre, 173, SC::withOpacity(Qt::white, 0.7), 1);
    Shapes::fillCircle(painter, centre, 34, SC::withOpacity(Qt::white, 0.35));
    Shapes::strokeCircle(painter, centre, 34, SC::withOpacity(Qt::white, 0.85), 1.4);
    Shapes::strokeCircle(painter, centre, 25, SC::withOpacity(Qt::black, 0.25), 2);
    Shapes::fillCircle(painter, centre, 16, SC::white(0.045));
    Shapes::strokeCircle(painter, centre, 16, SC::withOpacity(Qt::white, 0.55), 0.7);
}

void DiscStyle::paintDisc(QPainter &painter, const MusicVisualFrame &frame)
{
    RecordLayers::sweep(painter, 174, 0,
                        Gradients::evenly({Qt::white, SC::cyan(), SC::gray(), SC::pink(), Qt::white, SC::blue(),
                                           SC::gray(), Qt::white}));
    RecordLayers::coverInCircle(painter, frame, 0.92, 166);

    RecordLayers::sweep(painter, 166, 0,
                        Gradients::evenly({SC::withOpacity(Qt::white, 0.06), SC::withOpacity(SC::cyan(), 0.18),
                                           Qt::transparent, SC::withOpacity(SC::pink(), 0.18), Qt::transparent,
                                           SC::withOpacity(Qt::white, 0.2), Qt::transparent}),
                        QPainter::CompositionMode_Screen);

    QList<Gradients::Ring> tracks;
    for (int i = 0; i < 8; ++i)
        tracks.append({87 - (5 + 1.2 * i), 0.4, SC::withOpacity(Qt::white, 0.14)});
    Shapes::fillCircle(painter, centre, 174, Gradients::rings(centre, tracks, 1 / BlurLayer::deviceScale(painter)));
}

} // namespace Tavelin
