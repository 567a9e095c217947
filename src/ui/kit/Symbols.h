#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <optional>

namespace Tavelin {

// Named symbol images, drawn from the Material Icons font by ligature. Every symbol name the
// app uses has an entry; a name without one draws nothing. A symbol is sized by its visible
// glyph, so one of 13 points looks 13 points high whatever margin the font gives it.
class Symbols
{
public:
    // The Material Icons ligature for a symbol name, if the catalogue has it.
    static std::optional<QString> ligature(const QString &symbol);
    static QStringList names();
    // Drawn as an outline rather than filled ("pin", but not "pin.fill").
    static bool isOutlined(const QString &symbol);
    // The symbol's shape at `pointSize`, centred on the origin; light weights are thinner.
    static QPainterPath path(const QString &symbol, double pointSize, QFont::Weight weight = QFont::Normal);

    static QFont font(double pointSize);
    // Draws the symbol centred in `box`, `pointSize` points high. The icon font has a single
    // weight: heavier weights thicken the glyph's outline, lighter ones thin it.
    static void draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color);
    static void draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color,
                     QFont::Weight weight);
    // An icon for menus and the status area.
    static QIcon icon(const QString &symbol, const QColor &color, int pixelSize = 64);
};

} // namespace Tavelin
