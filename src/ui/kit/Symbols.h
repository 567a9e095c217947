#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QString>

#include <optional>

namespace Tavelin {

// Named symbol images, drawn from the Material Icons font by ligature. Every symbol name the
// app uses has an entry; a name without one draws nothing and reports it.
class Symbols
{
public:
    // The Material Icons ligature for a symbol name, if the catalogue has it.
    static std::optional<QString> ligature(const QString &symbol);
    static QStringList names();

    static QFont font(double pointSize);
    // Draws the symbol centred in `box`, `pointSize` points high. The icon font has a single
    // weight: heavier weights thicken the glyph's outline, lighter ones draw it as it is.
    static void draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color);
    static void draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color,
                     QFont::Weight weight);
    // An icon for menus and the status area.
    static QIcon icon(const QString &symbol, const QColor &color, int pixelSize = 64);
};

} // namespace Tavelin
