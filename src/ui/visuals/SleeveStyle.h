#pragma once

#include <QPainter>
#include <QTransform>

namespace Tavelin {

struct MusicVisualFrame;

// A record sleeve that sways in space, with a glint sweeping across it and a waveform badge.
class SleeveStyle
{
public:
    // The sway: a turn of 2·sin(0.6·phase) degrees about the (0.3, 1, 0) axis through the
    // centre, in perspective, then a breathing scale of 1 + 0.012·sin(1.1·phase).
    static QTransform sway(double phase);
    // Sideways travel of the glint band.
    static double glintOffset(double phase);
    static double glintOpacity(bool moving);

    static void paint(QPainter &painter, const MusicVisualFrame &frame);

private:
    static void paintGlint(QPainter &painter, const MusicVisualFrame &frame);
    static void paintBadge(QPainter &painter, const MusicVisualFrame &frame);
};

} // namespace Tavelin
