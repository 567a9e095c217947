/*
 * Maps a style name to a MusicStyle and hands the frame to the matching style's paint, under
 * antialiasing, smooth pixmap and text hints. A save and restore pair keeps those hints, and
 * anything a style changes, from reaching the caller.
 */
#include "ui/visuals/MusicVisualFrame.h"

#include "ui/visuals/CassetteStyle.h"
#include "ui/visuals/DiscStyle.h"
#include "ui/visuals/LiveStyle.h"
#include "ui/visuals/MusicVisualLayers.h"
#include "ui/visuals/SleeveStyle.h"
#include "ui/visuals/StudioStyle.h"
#include "ui/visuals/VinylStyle.h"

namespace Tavelin {

MusicStyle MusicVisualFrame::styleFor(const QString &name)
{
    if (name == QLatin1String("Cassette"))
        return MusicStyle::Cassette;
    if (name == QLatin1String("CD"))
        return MusicStyle::CD;
    if (name == QLatin1String("Cover"))
        return MusicStyle::Cover;
    if (name == QLatin1String("Studio"))
        return MusicStyle::Studio;
    if (name == QLatin1String("Live"))
        return MusicStyle::Live;
    // Names are matched exactly and case-sensitively. Anything else, such as an empty name or
    // "vinyl", gives Vinyl.
    return MusicStyle::Vinyl;
}

void MusicVisualFrame::paint(QPainter &painter) const
{
    // These layers live for this one call, so nothing is reused and every cached picture is
    // redrawn.
    MusicVisualLayers once;
    paint(painter, once);
}

void MusicVisualFrame::paint(QPainter &painter, MusicVisualLayers &layers) const
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Cover and Studio take no layers and cache nothing between frames; the other styles draw into
    // the caller's layers.
    switch (styleFor(style)) {
    case MusicStyle::Cassette:
        CassetteStyle::paint(painter, *this, layers);
        break;
    case MusicStyle::CD:
        DiscStyle::paint(painter, *this, layers);
        break;
    case MusicStyle::Cover:
        SleeveStyle::paint(painter, *this);
        break;
    case MusicStyle::Studio:
        StudioStyle::paint(painter, *this);
        break;
    case MusicStyle::Live:
        LiveStyle::paint(painter, *this, layers);
        break;
    case MusicStyle::Vinyl:
        VinylStyle::paint(painter, *this, layers);
        break;
    }
    painter.restore();
}

} // namespace Tavelin
