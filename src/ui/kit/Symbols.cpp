#include "ui/kit/Symbols.h"

#include <QHash>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// Symbol names on the left, Material Icons ligatures on the right. The icon font has only
// filled forms, so "pin" and "pin.fill" share the push pin; the views tell them apart by colour.
const QHash<QString, QString> &catalogue()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("restart_alt")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("north_east")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("skip_previous")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron_left")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("contrast")},
        {QStringLiteral("drop.halffull"), QStringLiteral("invert_colors")},
        {QStringLiteral("ellipsis"), QStringLiteral("more_horiz")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("skip_next")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("hand.raised"), QStringLiteral("back_hand")},
        {QStringLiteral("menubar.rectangle"), QStringLiteral("web_asset")},
        {QStringLiteral("music.note"), QStringLiteral("music_note")},
        {QStringLiteral("paintpalette"), QStringLiteral("palette")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause")},
        {QStringLiteral("pin"), QStringLiteral("push_pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("push_pin")},
        {QStringLiteral("play.fill"), QStringLiteral("play_arrow")},
        {QStringLiteral("plus"), QStringLiteral("add")},
        {QStringLiteral("rectangle.topthird.inset.filled"), QStringLiteral("web_asset")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("tune")},
        {QStringLiteral("sparkle"), QStringLiteral("auto_awesome")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("layers")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("move_to_inbox")},
        {QStringLiteral("waveform"), QStringLiteral("graphic_eq")},
    };
    return table;
}

// Extra outline, as a fraction of the size, that stands in for each step of weight.
double outlineFor(QFont::Weight weight, double pointSize)
{
    const double steps = (int(weight) - int(QFont::Normal)) / 100.0;
    return steps > 0 ? steps * 0.012 * pointSize : 0.0;
}

} // namespace

std::optional<QString> Symbols::ligature(const QString &symbol)
{
    const auto it = catalogue().constFind(symbol);
    if (it == catalogue().constEnd())
        return std::nullopt;
    return *it;
}

QStringList Symbols::names()
{
    QStringList list = catalogue().keys();
    list.sort();
    return list;
}

QFont Symbols::font(double pointSize)
{
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(std::max(1, int(std::lround(std::isfinite(pointSize) ? std::min(pointSize, 4096.0) : 1.0))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void Symbols::draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color)
{
    draw(painter, symbol, box, pointSize, color, QFont::Normal);
}

void Symbols::draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color,
                   QFont::Weight weight)
{
    const std::optional<QString> glyph = ligature(symbol);
    if (!glyph)
        return;
    painter.save();
    painter.setFont(font(pointSize));
    painter.setPen(color);
    const double outline = outlineFor(weight, pointSize);
    if (outline <= 0) {
        painter.drawText(box, Qt::AlignCenter, *glyph);
    } else {
        QPainterPath path;
        path.addText(0, 0, font(pointSize), *glyph);
        path.translate(box.center() - path.boundingRect().center());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPath(path);
    }
    painter.restore();
}

QIcon Symbols::icon(const QString &symbol, const QColor &color, int pixelSize)
{
    QPixmap pixmap(pixelSize, pixelSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, symbol, QRectF(0, 0, pixelSize, pixelSize), pixelSize * 0.9, color);
    painter.end();
    return QIcon(pixmap);
}

} // namespace Tavelin
