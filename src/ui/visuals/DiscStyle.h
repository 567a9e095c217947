/*
 * Declares the compact-disc style of the music visual: disc angle, sheen angle and glow opacity,
 * each a function of playback phase, plus a paint that takes a frame and its layers, with private
 * helpers for the face, tracks, sheen and hub.
 */
#pragma once

#include <QPainter>

namespace Tavelin {

struct MusicVisualFrame;
struct MusicVisualLayers;

// A compact disc with its iridescent face.
class DiscStyle
{
public:
    static double discAngle(double phase);
    static double sheenAngle(double phase);
    static double glowOpacity(double phase);

    static void paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers);

private:
    static void paintDiscFace(QPainter &painter, const MusicVisualFrame &frame);
    static void paintTracks(QPainter &painter);
    static void paintSheen(QPainter &painter);
    static void paintHub(QPainter &painter);
};

} // namespace Tavelin
