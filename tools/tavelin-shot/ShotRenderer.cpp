/*
 * Renders every view except the card into a transparent ARGB image. viewSize gives the size in
 * points, render multiplies it by the scale to get pixels and sets up the painter, and paint hands
 * the options to the shared visual painters. The card view yields an empty size, so render returns
 * a null image for it.
 */
#include "ShotRenderer.h"

#include "theme/NotchTheme.h"
#include "ui/visuals/AmbientGlow.h"
#include "ui/visuals/CompactMusicFrame.h"
#include "ui/visuals/GlassSurface.h"
#include "ui/visuals/MusicVisualFrame.h"

#include <QPainter>

#include <cmath>

namespace Tavelin {

namespace {

// The size in points used for glass and glow when no --size is given.
const QSizeF cardSize(620, 410);

QImage artworkFrom(const ShotOptions &options)
{
    // A file that is missing or does not decode means no artwork, as in the app.
    return options.artwork.isEmpty() ? QImage() : QImage(options.artwork);
}

} // namespace

QSizeF ShotRenderer::viewSize(const ShotOptions &options)
{
    switch (options.view) {
    case ShotOptions::View::Glass:
    case ShotOptions::View::Glow:
        // --size only affects these two views. The music visual and the compact bar keep the sizes
        // their frames define.
        return options.size.value_or(cardSize);
    case ShotOptions::View::MusicVisual:
        return QSizeF(MusicVisualFrame::side, MusicVisualFrame::side);
    case ShotOptions::View::CompactBar: {
        // The compact bar's size comes from the camera width and bar height through the same
        // layout that paint later uses to draw it.
        const CompactMusicLayout layout = CompactMusicLayout::forCamera(options.cameraWidth, options.height);
        return QSizeF(layout.width(), layout.height);
    }
    case ShotOptions::View::Card:
        break; // drawn by CardShot, from live widgets
    }
    return {};
}

QImage ShotRenderer::render(const ShotOptions &options)
{
    const QSizeF size = viewSize(options);
    // Pixels are the points times the scale, rounded up. For example, 620 by 410 at scale 1.5
    // gives 930 by 615.
    const QSize pixels(int(std::ceil(size.width() * options.scale)), int(std::ceil(size.height() * options.scale)));
    // A zero size, which the card view always has, or more than 16384 pixels on either side, gives
    // a null image. The caller reports this as a view with no area.
    if (pixels.isEmpty() || pixels.width() > 16384 || pixels.height() > 16384)
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painters below work in points while the image holds the scaled
    // pixels.
    image.setDevicePixelRatio(options.scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    paint(painter, options, size);
    painter.end();
    return image;
}

void ShotRenderer::paint(QPainter &painter, const ShotOptions &options, const QSizeF &size)
{
    const NotchTheme &theme = NotchTheme::lookup(options.theme);
    switch (options.view) {
    case ShotOptions::View::Glass: {
        const GlassSurface surface{theme, options.dark, options.tint, !options.reduceMotion, options.reduceTransparency};
        surface.paint(painter, QRectF(QPointF(0, 0), size), options.phase);
        break;
    }
    case ShotOptions::View::Glow:
        AmbientGlow{theme, options.phase}.paint(painter, QRectF(QPointF(0, 0), size));
        break;
    case ShotOptions::View::MusicVisual:
        // The visual animates only when playing and reduced motion is off, while the playing state
        // itself is passed on unchanged.
        MusicVisualFrame{options.style,   artworkFrom(options), theme.primary, options.playing,
                         options.playing && !options.reduceMotion, options.phase, {}}
            .paint(painter);
        break;
    case ShotOptions::View::CompactBar:
        CompactMusicFrame{artworkFrom(options),
                          options.playing,
                          theme.primary,
                          theme.secondary,
                          CompactMusicLayout::forCamera(options.cameraWidth, options.height),
                          options.phase,
                          options.timerText,
                          {}}
            .paint(painter);
        break;
    case ShotOptions::View::Card:
        break;
    }
}

} // namespace Tavelin
