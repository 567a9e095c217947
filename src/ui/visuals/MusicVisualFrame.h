#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

namespace Tavelin {

struct MusicVisualLayers;

enum class MusicStyle { Vinyl, CD, Cassette, Cover, Studio, Live };

// One still frame of the music visual: the chosen style drawn at one phase of the playback
// clock, in a 180 × 180 square at the painter's origin.
struct MusicVisualFrame
{
    QString style;
    // A null image means no artwork.
    QImage artwork;
    QColor accent;
    bool playing = false;
    // Playing with motion allowed; dims the sleeve's glint when false.
    bool moving = false;
    // Seconds of playing time.
    double phase = 0;
    // The live sound's band levels for the "Live" style; empty means its animation.
    QList<float> bands;

    static constexpr double side = 180;

    // Exact, case-sensitive names; anything unknown is a record.
    static MusicStyle styleFor(const QString &name);

    void paint(QPainter &painter) const;
    // The same, reusing (and refreshing) the pictures kept from earlier frames in `layers`.
    void paint(QPainter &painter, MusicVisualLayers &layers) const;
};

} // namespace Tavelin
