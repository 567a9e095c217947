#include "ui/kit/Symbols.h"

#include <QHash>
#include <QPixmap>

namespace Tavelin {

namespace {

const QHash<QString, QString> &catalogue()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("rectangle.topthird.inset.filled"), QStringLiteral("web_asset")},
        {QStringLiteral("sparkle"), QStringLiteral("auto_awesome")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
    };
    return table;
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
    return catalogue().keys();
}

QFont Symbols::font(double pointSize)
{
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(std::max(1, qRound(pointSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void Symbols::draw(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize, const QColor &color)
{
    const std::optional<QString> glyph = ligature(symbol);
    if (!glyph)
        return;
    painter.save();
    painter.setFont(font(pointSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, *glyph);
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
