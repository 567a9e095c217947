/*
 * Maps symbol names to Material Icons ligatures and turns each ligature into a vector path scaled
 * by its visible glyph. path() looks the name up and falls back to a circle when the font family
 * does not resolve. Otherwise it takes the outline from referencePath(), which shapes the ligature
 * once at 96 pixels, may hollow or thin it, centres it, and caches it by ligature, form and
 * lightness. draw() centres that path in the box and fills it, adding a pen stroke for weights
 * above Normal. icon() draws into a square transparent pixmap.
 */
#include "ui/kit/Symbols.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// Glyph fills the font's shape; Outline keeps only an inner rim of it.
enum class Form { Glyph, Outline };

struct Entry
{
    QString ligature;
    // The font's glyph as it is, or, for a symbol whose glyph the font has only filled, the
    // glyph's inner rim: so "pin" and "pin.fill" differ as their names say.
    Form form;
};

// Symbol names on the left, Material Icons ligatures on the right.
const QHash<QString, Entry> &catalogue()
{
    // Built once on the first call. Names may share a ligature: menubar.rectangle and
    // rectangle.topthird.inset.filled both map to web_asset.
    static const QHash<QString, Entry> table = {
        {QStringLiteral("arrow.clockwise"), {QStringLiteral("refresh"), Form::Glyph}},
        {QStringLiteral("arrow.counterclockwise"), {QStringLiteral("restart_alt"), Form::Glyph}},
        {QStringLiteral("arrow.up.right"), {QStringLiteral("north_east"), Form::Glyph}},
        {QStringLiteral("backward.end.fill"), {QStringLiteral("skip_previous"), Form::Glyph}},
        {QStringLiteral("checkmark.circle.fill"), {QStringLiteral("check_circle"), Form::Glyph}},
        {QStringLiteral("chevron.down"), {QStringLiteral("expand_more"), Form::Glyph}},
        {QStringLiteral("chevron.left"), {QStringLiteral("chevron_left"), Form::Glyph}},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), {QStringLiteral("code"), Form::Glyph}},
        {QStringLiteral("circle.lefthalf.filled"), {QStringLiteral("contrast"), Form::Glyph}},
        {QStringLiteral("doc"), {QStringLiteral("insert_drive_file"), Form::Outline}},
        {QStringLiteral("drop.halffull"), {QStringLiteral("invert_colors"), Form::Glyph}},
        {QStringLiteral("ellipsis"), {QStringLiteral("more_horiz"), Form::Glyph}},
        {QStringLiteral("folder"), {QStringLiteral("folder"), Form::Outline}},
        {QStringLiteral("forward.end.fill"), {QStringLiteral("skip_next"), Form::Glyph}},
        {QStringLiteral("gearshape"), {QStringLiteral("settings"), Form::Outline}},
        {QStringLiteral("hand.raised"), {QStringLiteral("back_hand"), Form::Outline}},
        {QStringLiteral("menubar.rectangle"), {QStringLiteral("web_asset"), Form::Glyph}},
        {QStringLiteral("music.note"), {QStringLiteral("music_note"), Form::Glyph}},
        {QStringLiteral("paintpalette"), {QStringLiteral("palette"), Form::Outline}},
        {QStringLiteral("pause.fill"), {QStringLiteral("pause"), Form::Glyph}},
        {QStringLiteral("pin"), {QStringLiteral("push_pin"), Form::Outline}},
        {QStringLiteral("pin.fill"), {QStringLiteral("push_pin"), Form::Glyph}},
        {QStringLiteral("play.fill"), {QStringLiteral("play_arrow"), Form::Glyph}},
        {QStringLiteral("plus"), {QStringLiteral("add"), Form::Glyph}},
        {QStringLiteral("rectangle.topthird.inset.filled"), {QStringLiteral("web_asset"), Form::Glyph}},
        {QStringLiteral("repeat"), {QStringLiteral("repeat"), Form::Glyph}},
        {QStringLiteral("repeat.1"), {QStringLiteral("repeat_one"), Form::Glyph}},
        {QStringLiteral("shuffle"), {QStringLiteral("shuffle"), Form::Glyph}},
        {QStringLiteral("slider.horizontal.3"), {QStringLiteral("tune"), Form::Glyph}},
        {QStringLiteral("sparkle"), {QStringLiteral("auto_awesome"), Form::Glyph}},
        {QStringLiteral("speaker.fill"), {QStringLiteral("volume_mute"), Form::Glyph}},
        {QStringLiteral("speaker.slash.fill"), {QStringLiteral("volume_off"), Form::Glyph}},
        {QStringLiteral("speaker.wave.1.fill"), {QStringLiteral("volume_down"), Form::Glyph}},
        {QStringLiteral("speaker.wave.2.fill"), {QStringLiteral("volume_up"), Form::Glyph}},
        {QStringLiteral("square.stack.3d.up"), {QStringLiteral("layers"), Form::Outline}},
        {QStringLiteral("timer"), {QStringLiteral("timer"), Form::Glyph}},
        {QStringLiteral("tray"), {QStringLiteral("inbox"), Form::Glyph}},
        {QStringLiteral("tray.and.arrow.down"), {QStringLiteral("move_to_inbox"), Form::Glyph}},
        {QStringLiteral("waveform"), {QStringLiteral("graphic_eq"), Form::Glyph}},
    };
    return table;
}

// The icon font draws its glyphs inside a 24-unit box with a margin, so a glyph fills only
// part of the font's size. Symbols are sized by their visible glyph instead: this high (for
// a glyph taller than wide), and never wider than MaxWidth, in points per point of size.
constexpr double VisibleHeight = 0.95;
constexpr double MaxWidth = 1.2;
// Glyph outlines are made once at this size and scaled.
constexpr double ReferenceSize = 96;
// Rim of an outlined symbol and thinning of a light one, as fractions of the glyph's larger side.
constexpr double OutlineRim = 0.095;
constexpr double LightThinning = 0.014;

bool iconFontInstalled()
{
    static const bool installed = [] {
        // QFontInfo reports the family that was actually matched, so a missing font shows up as
        // another family. The check and its warning run once per process.
        const bool found = QFontInfo(Symbols::font(ReferenceSize)).family() == QLatin1String("Material Icons");
        if (!found)
            qWarning("Tavelin: the Material Icons font is not installed; symbols are drawn as plain marks.");
        return found;
    }();
    return installed;
}

QPainterPath glyphPath(const QString &ligature)
{
    // Shaping turns the ligature text into a single glyph; laying out one line is enough to get
    // the glyph runs.
    QTextLayout layout(ligature, Symbols::font(ReferenceSize));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Anything other than one run holding one glyph means the ligature did not resolve to a single
    // glyph, and the path is empty.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1)
        return {};
    QPainterPath path = runs.first().rawFont().pathForGlyph(runs.first().glyphIndexes().first());
    // Winding fill keeps the glyph's overlapping contours filled.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// A band of `width` along the inside of `shape`'s edge.
QPainterPath innerBand(const QPainterPath &shape, double width)
{
    QPainterPathStroker stroker;
    // The stroke spreads `width` on each side of the edge; intersecting it with the shape keeps
    // only the inner half.
    stroker.setWidth(width * 2);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(shape).intersected(shape);
}

// The symbol's outline at the reference size, centred on the origin.
QPainterPath referencePath(const Entry &entry, bool light)
{
    static QHash<QString, QPainterPath> made;
    // The key joins the ligature, the form letter and the lightness letter: "pin" gives
    // "push_pinor" and "pin.fill" gives "push_pinfr", so the two forms are cached apart.
    const QString key = entry.ligature + QLatin1Char(entry.form == Form::Outline ? 'o' : 'f') + QLatin1Char(light ? 'l' : 'r');
    const auto it = made.constFind(key);
    if (it != made.constEnd())
        return *it;
    QPainterPath path = glyphPath(entry.ligature);
    // The box is taken before hollowing and thinning, and both of those stay inside the shape, so
    // centring uses the glyph's full extent.
    const QRectF box = path.boundingRect();
    const double side = std::max(box.width(), box.height());
    if (!path.isEmpty()) {
        if (entry.form == Form::Outline)
            path = innerBand(path, OutlineRim * side).simplified();
        if (light)
            path = path.subtracted(innerBand(path, LightThinning * side)).simplified();
        path.translate(-box.center());
    }
    // Empty paths are cached too, so an unresolved ligature is not shaped again.
    made.insert(key, path);
    return path;
}

// Extra outline, as a fraction of the size, that stands in for each step of weight.
double outlineFor(QFont::Weight weight, double pointSize)
{
    // Each 100 of weight above Normal is one step. Bold (700 against 400) is 3 steps, which gives
    // a pen of 3 × 0.012 × 13 ≈ 0.47 at 13 points; Normal and lighter weights get no pen.
    const double steps = (int(weight) - int(QFont::Normal)) / 100.0;
    return steps > 0 ? steps * 0.012 * pointSize : 0.0;
}

} // namespace

std::optional<QString> Symbols::ligature(const QString &symbol)
{
    const auto it = catalogue().constFind(symbol);
    if (it == catalogue().constEnd())
        return std::nullopt;
    return it->ligature;
}

bool Symbols::isOutlined(const QString &symbol)
{
    const auto it = catalogue().constFind(symbol);
    // Unknown names report as not outlined.
    return it != catalogue().constEnd() && it->form == Form::Outline;
}

QStringList Symbols::names()
{
    // Sorted, because QHash key order is arbitrary.
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

QFont Symbols::font(double pointSize)
{
    QFont font(QStringLiteral("Material Icons"));
    // The size is set in pixels, rounded and clamped to 1..4096. NaN or infinity falls back to 1,
    // and 0.4 also ends up as 1.
    font.setPixelSize(std::max(1, int(std::lround(std::isfinite(pointSize) ? std::min(pointSize, 4096.0) : 1.0))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void Symbols::draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color)
{
    draw(painter, symbol, box, pointSize, color, QFont::Normal);
}

QPainterPath Symbols::path(const QString &symbol, double pointSize, QFont::Weight weight)
{
    const auto it = catalogue().constFind(symbol);
    // Unknown names and sizes that are zero, negative or not finite give an empty path, which
    // draw() skips.
    if (it == catalogue().constEnd() || !std::isfinite(pointSize) || pointSize <= 0)
        return {};
    const double size = std::min(pointSize, 4096.0);
    if (!iconFontInstalled()) {
        // Never blank: a plain mark where the symbol would be.
        QPainterPath mark;
        mark.addEllipse(QPointF(0, 0), size * 0.3, size * 0.3);
        return mark;
    }
    // Only weights below Normal pick the thinned reference; heavier weights are thickened later by
    // draw()'s pen.
    const QPainterPath reference = referencePath(*it, weight < QFont::Normal);
    const QRectF box = reference.boundingRect();
    if (box.isEmpty())
        return {};
    // The scale comes from whichever limit binds first. At size 13, a 76×76 box gives min(0.1625,
    // 0.205) = 0.1625, so the shape is 12.35 high. A box 40 high and 80 wide gives min(0.309,
    // 0.195) = 0.195, so the shape is 15.6 wide.
    const double scale = std::min(VisibleHeight * size / box.height(), MaxWidth * size / box.width());
    return QTransform::fromScale(scale, scale).map(reference);
}

void Symbols::draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color,
                   QFont::Weight weight)
{
    QPainterPath shape = path(symbol, pointSize, weight);
    if (shape.isEmpty())
        return;
    // The path is centred on the origin, so this centres it in the box; the box's size neither
    // scales nor clips it.
    shape.translate(box.center());
    // save/restore leaves the caller's pen, brush and hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the path's edge, so half its width adds to each side of the shape.
    const double outline = outlineFor(weight, pointSize);
    if (outline > 0)
        painter.setPen(QPen(color, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(shape);
    painter.restore();
}

QIcon Symbols::icon(const QString &symbol, const QColor &color, int pixelSize)
{
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // 0.9 of the side leaves a margin: 64 pixels gives a 57.6-point symbol.
    draw(painter, symbol, QRectF(0, 0, pixelSize, pixelSize), pixelSize * 0.9, color);
    // Painting is ended before the pixmap goes into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace Tavelin
