#pragma once

#include <QPainter>

namespace Tavelin {

struct MusicVisualFrame;
struct MusicVisualLayers;

// A turntable record under a resting tone arm.
class VinylStyle
{
public:
    // The record turns once every 12 seconds of playing time.
    static double recordAngle(double phase);
    // The sheen sways between −34 and −2 degrees without turning with the record.
    static double sheenAngle(double phase);
    static double glowOpacity(double phase);

    static void paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers);

private:
    static void paintRecordFace(QPainter &painter, const MusicVisualFrame &frame);
    static void paintGrooves(QPainter &painter);
    static void paintSheen(QPainter &painter);
    static void paintRimAndHub(QPainter &painter);
    static void paintToneArm(QPainter &painter);
};

} // namespace Tavelin
