/*
 * Paints one compact frame. It clips to the strip and fills it black, then draws the miniature
 * record in the left slot and the rainbow sun in the right slot, with the countdown capsule over
 * the sun when there is one. The slots sit side by side: the left slot at 0, the camera gap after
 * it, then the right slot, and each side slot is 52 wide. Nested save/restore pairs keep each
 * slot's clip, and the record's opacity, from reaching the other slot.
 */
#include "ui/visuals/CompactMusicFrame.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/StandardColors.h"
#include "ui/visuals/MiniatureRecord.h"
#include "ui/visuals/RainbowSunSpectrum.h"

#include <QFontMetricsF>

namespace Tavelin {

namespace {

constexpr double timerPadding = 3;

QFont timerFont()
{
    return Fonts::font(8, QFont::Medium, FontDesign::Monospaced);
}

} // namespace

QRectF CompactMusicFrame::leftSlot() const
{
    return QRectF(0, 0, CompactMusicLayout::slotWidth, layout.height);
}

QRectF CompactMusicFrame::cameraSlot() const
{
    return QRectF(CompactMusicLayout::slotWidth, 0, layout.cameraGap, layout.height);
}

QRectF CompactMusicFrame::rightSlot() const
{
    return QRectF(CompactMusicLayout::slotWidth + layout.cameraGap, 0, CompactMusicLayout::slotWidth, layout.height);
}

void CompactMusicFrame::paint(QPainter &painter, SunRaySprites *sunRays) const
{
    const QRectF strip(0, 0, layout.width(), layout.height);
    // A zero, negative or NaN size draws nothing, since NaN fails both comparisons.
    if (!(strip.width() > 0 && strip.height() > 0))
        return;
    painter.save();
    painter.setClipRect(strip, Qt::IntersectClip);
    painter.fillRect(strip, Qt::black);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);

    // Each side slot keeps to itself, so nothing but the black fill ever covers the camera,
    // however tall the bar.
    const QRectF left = leftSlot();
    painter.save();
    painter.setClipRect(left, Qt::IntersectClip);
    // The record dims to 0.65 opacity while paused.
    painter.setOpacity(recordOpacity());
    // At the default height of 32 the record is 24 square; at a height of 20 it is 12.
    const double side = layout.recordSide();
    MiniatureRecord::paint(painter, Shapes::centred(left.center(), side, side), artwork, primary, secondary, phase);
    painter.restore();

    const QRectF right = rightSlot();
    painter.save();
    painter.setClipRect(right, Qt::IntersectClip);
    // At a height of 32 the sun is 26 square, centred in the 52-wide right slot.
    const double sun = layout.spectrumSide();
    RainbowSunSpectrum{phase, playing, bands}.paint(painter, Shapes::centred(right.center(), sun, sun),
                                                  RainbowSunSpectrum::Glow::Blurred, sunRays);
    if (timerText)
        paintTimer(painter, right);
    painter.restore();

    painter.restore();
}

void CompactMusicFrame::paintTimer(QPainter &painter, const QRectF &slot) const
{
    const QFont font = timerFont();
    const QFontMetricsF metrics(font);
    const QSizeF text(metrics.horizontalAdvance(*timerText), metrics.height());
    // The capsule is the text's advance and line height plus 3 points on each side, centred on the
    // slot, so it lies over the sun.
    const QRectF capsule = Shapes::centred(slot.center(), text.width() + 2 * timerPadding, text.height() + 2 * timerPadding);
    Shapes::fillCapsule(painter, capsule, StandardColors::withOpacity(Qt::black, 0.8));
    painter.setFont(font);
    painter.setPen(StandardColors::withOpacity(Qt::white, 0.9));
    painter.drawText(capsule, Qt::AlignCenter, *timerText);
}

} // namespace Tavelin
