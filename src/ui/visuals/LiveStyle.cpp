/*
 * Paints the Live style in three layers. An accent glow is drawn once per accent colour and shown
 * at a phase-dependent opacity. A rainbow sun is drawn at its own 60-point side and scaled up to
 * the visual. The cover fills the sun's core and is cached by cover key.
 */
#include "ui/visuals/LiveStyle.h"

#include "ui/kit/StandardColors.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"
#include "ui/visuals/PlaybackClock.h"
#include "ui/visuals/RainbowSunSpectrum.h"
#include "ui/visuals/RecordLayers.h"

#include <cmath>

namespace Tavelin {

double LiveStyle::glowOpacity(double phase)
{
    // The opacity swings between 0.12 and 0.20 around 0.16, with one full swing every 2π/0.6,
    // about 10.5 phase units.
    return 0.16 + 0.04 * std::sin(0.6 * finitePhase(phase));
}

void LiveStyle::paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers)
{
    const double phase = finitePhase(frame.phase);
    // The layer key is the accent's ARGB name alone, so only a new accent redraws the glow; the
    // changing opacity is passed to draw separately.
    layers.glow.draw(
        painter, RecordLayers::accentGlowBounds(176), frame.accent.name(QColor::HexArgb),
        [&](QPainter &layer) { RecordLayers::accentGlow(layer, 176, frame.accent); }, glowOpacity(phase));

    // For a 180-point side the scale is 3, so the sun's strokes are three times as thick as in the
    // strip.
    const double scale = MusicVisualFrame::side / sunSide;
    painter.save();
    painter.scale(scale, scale);
    RainbowSunSpectrum{frame.phase, frame.playing, frame.bands}.paint(painter, QRectF(0, 0, sunSide, sunSide),
                                                                  RainbowSunSpectrum::Glow::Soft, &layers.sunRays);
    painter.restore();

    // The cover fills the sun's core, inside its ring.
    const double diameter = 2 * (RainbowSunSpectrum::coreRadius(QSizeF(sunSide, sunSide)) * scale - 3);
    // The cover changes with the track only: drawn once, then reused every frame.
    layers.still.draw(painter, RecordLayers::circleBounds(diameter + 2),
                      QStringLiteral("live/") + RecordLayers::coverKey(frame), [&](QPainter &layer) {
                          // The diameter is twice the scaled core radius less 3, keeping the cover
                          // 3 points inside the ring. The cover is scaled by its share of the full
                          // side, then ringed by a faint white line.
                          RecordLayers::coverInCircle(layer, frame, diameter / MusicVisualFrame::side, diameter);
                          layer.setBrush(Qt::NoBrush);
                          layer.setPen(QPen(StandardColors::withOpacity(Qt::white, 0.3), 0.8));
                          layer.drawEllipse(RecordLayers::centre, diameter / 2, diameter / 2);
                      });
}

} // namespace Tavelin
