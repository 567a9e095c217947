#pragma once

#include "theme/NotchTheme.h"
#include "ui/visuals/CachedLayer.h"
#include "ui/visuals/GlassSurface.h"

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <optional>

namespace Tavelin {

// Everything the notch card needs to be drawn in one frame.
struct NotchFrame
{
    QSizeF panelSize;
    bool expanded = false;
    double expansion = 0; // 0 collapsed … 1 expanded; a spring may overshoot
    double compactWidth = 152;
    double compactHeight = 32;
    NotchTheme theme;
    bool dark = true;
    bool targeted = false;      // a file drag hovers over the notch
    bool timerRunning = false;
    QString timerText;
    // The expanded card's background; without one the card is filled black.
    std::optional<GlassSurface> glass;
    double glassTime = 0;
    // Off while the compact now-playing strip stands in for the idle bar.
    bool showsIdleBar = true;

    // The card's rectangle in panel coordinates, top-centred.
    QRectF cardRect() const;
    // The card's outline: the notch outline while expanded, else the bar with rounded bottom corners.
    QPainterPath cardPath() const;
    // Where the panel takes clicks: the card outline of the state the card is heading to.
    QRegion hitRegion() const;

    static QPainterPath barPath(const QRectF &rect);
};

// What the open card keeps between repaints: its shadow and its glass.
struct NotchLayers
{
    CachedLayer shadow;
    GlassLayers glass;
};

// Paints the card: the black bar or the expanded card, with its border and idle content.
// `layers` keeps the parts that do not move between frames.
void paintNotch(QPainter &painter, const NotchFrame &frame, NotchLayers *layers = nullptr);

} // namespace Tavelin
