/*
 * Draws a cassette turned a few degrees in the square, in layers from back to front: a blurred
 * shadow, the still shell and face, the reels drawn straight onto the painter every frame, and the
 * artwork sticker upright on top. The face is laid out in the cassette's own 180 × 130
 * coordinates. tilted() maps those coordinates into the square, and inCassette applies that
 * mapping around each drawing step. The shadow and shell share a key made only from the accent
 * colour, so they are redrawn only when the accent changes. The sticker is keyed by the artwork's
 * cache key.
 */
#include "ui/visuals/CassetteStyle.h"

#include "ui/kit/BlurLayer.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Gradients.h"
#include "ui/kit/Shapes.h"
#include "ui/kit/SoftClip.h"
#include "ui/kit/StandardColors.h"
#include "ui/kit/Symbols.h"
#include "ui/visuals/CoverArt.h"
#include "ui/visuals/MusicVisualFrame.h"
#include "ui/visuals/MusicVisualLayers.h"
#include "ui/visuals/PlaybackClock.h"

#include <QFontMetricsF>

#include <functional>

namespace Tavelin {

namespace {

using SC = StandardColors;

// The cassette's own measures in points. tilt is in degrees; with Qt's y axis pointing down, a
// negative angle turns the cassette anticlockwise on screen.
constexpr double width = 180;
constexpr double height = 130;
constexpr double tilt = -3;
constexpr double facePadding = 12;
constexpr double rowSpacing = 8;
constexpr double labelHeight = 25;
constexpr double reelSide = 32;
constexpr double windowPadding = 8;
constexpr double reelSpacing = 13;
constexpr QSizeF tapeWindow{31, 17};
constexpr double shadowBlur = 10;
constexpr QPointF shadowDrop{0, 6};
// How far the blurred shadow reaches past the cassette.
constexpr double shadowReach = 3 * shadowBlur + 2;

QFont labelFont()
{
    // Monospaced and bold so the tracked brand keeps even letter widths.
    return Fonts::font(7, QFont::Bold, FontDesign::Monospaced);
}

QFont bottomLineFont()
{
    return Fonts::font(5, QFont::Medium, FontDesign::Monospaced);
}

} // namespace

QRectF CassetteStyle::body()
{
    // Centres the box in the square: with a side of S, the left edge is at (S − 180) / 2 and the
    // top at (S − 130) / 2.
    return QRectF((MusicVisualFrame::side - width) / 2, (MusicVisualFrame::side - height) / 2, width, height);
}

QRectF CassetteStyle::sticker()
{
    const QRectF box = body();
    // A 34 × 23 box centred across the body, its bottom edge 14 above the body's bottom. It is
    // taken from the untilted body, so the sticker stays upright while the face beneath it is
    // turned.
    return QRectF(box.center().x() - 17, box.bottom() - 14 - 23, 34, 23);
}

double CassetteStyle::reelAngle(double phase)
{
    return turnAngle(60, phase);
}

QTransform CassetteStyle::tilted()
{
    const QRectF box = body();
    // Read from the last step back to the first for a point: move the cassette's centre (90, 65)
    // to the origin, turn by tilt, then move it onto the body's centre. The turn therefore pivots
    // about the middle of the body, and (90, 65) lands on body().center().
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.rotate(tilt);
    transform.translate(-width / 2, -height / 2);
    return transform;
}

void CassetteStyle::paint(QPainter &painter, const MusicVisualFrame &frame, MusicVisualLayers &layers)
{
    // This local tilt hides the namespace constant: here it is the whole transform, not the angle.
    const QTransform tilt = tilted();
    // The bounding box of the tilted 180 × 130 rectangle. Because of the turn it is a little
    // larger than body(), and it sizes the cached layers.
    const QRectF outline = tilt.mapRect(QRectF(0, 0, width, height));
    // HexArgb keeps the alpha, so two accents that differ only in opacity get separate pictures.
    const QString key = QStringLiteral("cassette/") + frame.accent.name(QColor::HexArgb);
    // setTransform with combine set to true multiplies the tilt onto the transform the layer
    // painter already has. save/restore keeps the tilt from reaching the next step.
    auto inCassette = [&](QPainter &layer, const std::function<void(QPainter &)> &draw) {
        layer.save();
        layer.setTransform(tilt, true);
        draw(layer);
        layer.restore();
    };

    // The shadow is cast by the tilted cassette but falls straight down. Blurred this much, the
    // turn of the spokes leaves no mark on it, so it is cast with the reels at rest.
    layers.shadow.draw(painter, outline.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach).translated(shadowDrop),
                       key, [&](QPainter &layer) {
                           // The shadow's shape is the full shell plus the reels at angle 0, drawn
                           // through the tilt. The layer bounds grow by shadowReach (32) on each
                           // side and move down by the drop, so the blur is not cut off.
                           BlurLayer::drawShadow(layer, outline, SC::withOpacity(Qt::black, 0.3), shadowBlur, shadowDrop,
                                                 [&](QPainter &shape) {
                                                     inCassette(shape, [&](QPainter &cassette) {
                                                         paintCassette(cassette, frame.accent);
                                                         paintReels(cassette, 0);
                                                     });
                                                 });
                       });
    // A 2-point margin keeps the shell's 1-point stroke and its anti-aliased tilted edges inside
    // the cached bounds.
    layers.still.draw(painter, outline.adjusted(-2, -2, 2, 2), key, [&](QPainter &layer) {
        inCassette(layer, [&](QPainter &cassette) { paintCassette(cassette, frame.accent); });
    });
    // Nothing else on the face overlaps the reels, so they can go on last.
    inCassette(painter, [&](QPainter &cassette) { paintReels(cassette, reelAngle(frame.phase)); });

    // The sticker is drawn only when there is artwork. The same picture is copied each frame, and
    // a new picture, with its new cache key, replaces the kept one.
    if (!frame.artwork.isNull()) {
        const QRectF label = sticker();
        layers.top.draw(painter, label.adjusted(-1, -1, 1, 1),
                        QStringLiteral("cassette/") + QString::number(frame.artwork.cacheKey()), [&](QPainter &layer) {
                            // The rounded path cuts off whatever part of the aspect-filled artwork
                            // spills past the label, and gives the label 2-point corners.
                            SoftClip::draw(layer, Shapes::roundedRectPath(label, 2), [&](QPainter &clipped) {
                                CoverArt::drawFilling(clipped, frame.artwork, label);
                            });
                        });
    }
}

QRectF CassetteStyle::tapeRow()
{
    // The face: three rows stacked with even spacing, centred vertically inside the padding.
    const double bottomLineHeight = std::max(5.0, QFontMetricsF(bottomLineFont()).height());
    // Worked numbers: rowHeight = 32 + 16 = 48, and rowWidth = 64 + 31 + 26 + 16 = 137, so the row
    // starts at x = (180 − 137) / 2 = 21.5.
    const double rowHeight = reelSide + 2 * windowPadding;
    // With a bottom line h points tall, faceHeight = 89 + h. The bottom line is never counted as
    // shorter than its 5-point dots.
    const double faceHeight = labelHeight + rowSpacing + rowHeight + rowSpacing + bottomLineHeight;
    const double rowWidth = 2 * reelSide + tapeWindow.width() + 2 * reelSpacing + 2 * windowPadding;
    return QRectF((width - rowWidth) / 2, (height - faceHeight) / 2 + labelHeight + rowSpacing, rowWidth, rowHeight);
}

void CassetteStyle::paintCassette(QPainter &painter, const QColor &accent)
{
    const QRectF shell(0, 0, width, height);
    Shapes::fillRoundedRect(painter, shell, 13, Gradients::vertical(shell, Gradients::evenly({SC::white(0.24), SC::white(0.07)})));
    Shapes::strokeRoundedRect(painter, shell, 13, SC::withOpacity(Qt::white, 0.25), 1);

    const QRectF row = tapeRow();
    const double faceWidth = width - 2 * facePadding;
    // The label sits rowSpacing above the tape row and the bottom line rowSpacing below it, so
    // both rows follow tapeRow's placement.
    paintLabel(painter, QRectF(facePadding, row.top() - rowSpacing - labelHeight, faceWidth, labelHeight), accent);
    paintTapeWindow(painter, row, accent);
    // This is the same height tapeRow reserved, so the line fills exactly the space left for it.
    // It is inset 7 more on each side to leave room for its dots.
    const double bottomLineHeight = std::max(5.0, QFontMetricsF(bottomLineFont()).height());
    paintBottomLine(painter, QRectF(facePadding + 7, row.bottom() + rowSpacing, faceWidth - 14, bottomLineHeight));

    // The four screws sit 7 points in from each corner of the 180 × 130 shell.
    for (const QPointF &screw : {QPointF(7, 7), QPointF(173, 7), QPointF(7, 123), QPointF(173, 123)})
        Symbols::draw(painter, QStringLiteral("plus"), Shapes::centred(screw, 8, 8), 6, SC::gray());
}

void CassetteStyle::paintLabel(QPainter &painter, const QRectF &label, const QColor &accent)
{
    Shapes::fillRoundedRect(painter, label, 7, SC::withOpacity(accent, 0.85));
    painter.save();
    painter.setPen(SC::withOpacity(Qt::black, 0.7));
    const QRectF text = label.adjusted(10, 0, -10, 0);
    // The brand is spaced 2 points per letter and set against the left edge. The side letter is
    // set without that spacing against the right edge, both inside a 10-point inset.
    QFont tracked = labelFont();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(tracked);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAVELIN"));
    painter.setFont(labelFont());
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("A"));
    painter.restore();
}

void CassetteStyle::paintTapeWindow(QPainter &painter, const QRectF &row, const QColor &accent)
{
    Shapes::fillRoundedRect(painter, row, 8, SC::withOpacity(Qt::black, 0.5));
    const double cy = row.center().y();
    // The window starts just past the left reel: padding 8, reel 32 and spacing 13 after the row's
    // left edge. With the row at x = 21.5 that is 74.5, centred vertically on the row.
    const QRectF window(row.left() + windowPadding + reelSide + reelSpacing, cy - tapeWindow.height() / 2,
                        tapeWindow.width(), tapeWindow.height());
    Shapes::fillRoundedRect(painter, window, 3, SC::withOpacity(Qt::black, 0.6));
    // A 2-point accent band through the middle of the window stands for the tape.
    painter.fillRect(QRectF(window.left(), cy - 1, window.width(), 2), SC::withOpacity(accent, 0.4));
}

void CassetteStyle::paintReels(QPainter &painter, double angle)
{
    const QRectF row = tapeRow();
    const double left = row.left() + windowPadding;
    // Both reel centres lie 8 + 16 in from the ends of the row, on its vertical centre: at x =
    // 45.5 and 134.5 with the numbers above. Both reels get the same angle.
    paintReel(painter, QPointF(left + reelSide / 2, row.center().y()), angle);
    paintReel(painter, QPointF(row.right() - windowPadding - reelSide / 2, row.center().y()), angle);
}

void CassetteStyle::paintBottomLine(QPainter &painter, const QRectF &line)
{
    const QColor ink = SC::withOpacity(Qt::white, 0.4);
    // The dots are centred 2.5 in from each end of the line, and the text is centred between them.
    Shapes::fillCircle(painter, QPointF(line.left() + 2.5, line.center().y()), 5, ink);
    Shapes::fillCircle(painter, QPointF(line.right() - 2.5, line.center().y()), 5, ink);
    painter.save();
    painter.setPen(ink);
    painter.setFont(bottomLineFont());
    painter.drawText(line, Qt::AlignCenter, QStringLiteral("STEREO • HIGH FIDELITY"));
    painter.restore();
}

void CassetteStyle::paintReel(QPainter &painter, const QPointF &centre, double angle)
{
    painter.save();
    painter.translate(centre);
    // The painter is first moved to the reel's centre, so the rotation turns the reel in place.
    // The outer save/restore returns to the cassette's coordinates for the next reel.
    painter.rotate(angle);
    const QPointF origin(0, 0);
    Shapes::fillCircle(painter, origin, reelSide, SC::white(0.65));
    Shapes::fillCircle(painter, origin, reelSide - 10, SC::white(0.12));
    // Six 3 × 9 spokes, 60° apart, each centred 9 above the hub. Everything else on the reel is
    // round, so angles 60° apart look the same.
    for (int k = 0; k < 6; ++k) {
        painter.save();
        painter.rotate(60 * k);
        Shapes::fillCapsule(painter, Shapes::centred(QPointF(0, -9), 3, 9), SC::white(0.7));
        painter.restore();
    }
    Shapes::fillCircle(painter, origin, 7, QColor(Qt::black));
    painter.restore();
}

} // namespace Tavelin
