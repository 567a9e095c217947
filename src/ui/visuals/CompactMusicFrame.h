#pragma once

#include "ui/visuals/CompactMusicLayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <optional>

namespace Tavelin {

class SunRaySprites;

// One drawn frame of the compact strip: the miniature record left of the camera, nothing over
// the camera, the rainbow sun (and the focus countdown, if any) to its right.
struct CompactMusicFrame
{
    // A null image means no artwork.
    QImage artwork;
    bool playing = false;
    QColor primary;
    QColor secondary;
    CompactMusicLayout layout;
    double phase = 0;
    std::optional<QString> timerText;
    // The live sound's band levels for the sun; empty means its animation.
    QList<float> bands;

    QRectF leftSlot() const;
    QRectF cameraSlot() const;
    QRectF rightSlot() const;
    double recordOpacity() const { return playing ? 1.0 : 0.65; }

    // Paints the strip in the rectangle (0, 0, layout.width(), layout.height); the sun's rays
    // from `sunRays` when given (kept between frames by the view).
    void paint(QPainter &painter, SunRaySprites *sunRays = nullptr) const;

private:
    void paintTimer(QPainter &painter, const QRectF &slot) const;
};

} // namespace Tavelin
