/*
 * Builds one palette from the card's style and hands it, with the card's type, to a menu and to
 * the application's tooltips. The palette follows the card's appearance, dark or light, and
 * disabled entries use the card's legible secondary shade.
 */
#include "ui/kit/CardMenus.h"

#include "ui/kit/TextStyle.h"

#include <QMenu>
#include <QPalette>
#include <QToolTip>

namespace Tavelin {

QPalette CardMenus::palette(const CardStyle &style)
{
    QPalette palette;
    const QColor window = style.dark ? QColor(38, 38, 42) : QColor(246, 246, 248);
    const QColor text = style.dark ? QColor(Qt::white) : QColor(31, 31, 31);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, style.dark ? QColor(70, 70, 78) : QColor(222, 222, 228));
    palette.setColor(QPalette::HighlightedText, text);
    // Disabled roles take the secondary text shade, which keeps its contrast on the glass, rather
    // than a fainter copy of the text colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, style.color(Tone::Secondary));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, style.color(Tone::Secondary));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, style.color(Tone::Secondary));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    return palette;
}

void CardMenus::prepare(QMenu *menu, const CardStyle &style)
{
    const QPalette palette = CardMenus::palette(style);
    const auto menus = menu->findChildren<QMenu *>();
    // The menu and every QMenu below it at the time of the call get the palette and 12-point type;
    // submenus added later keep their own.
    for (QMenu *each : QList<QMenu *>{menu} + menus) {
        each->setPalette(palette);
        each->setFont(TextStyle::of(12).font());
    }
}

void CardMenus::prepareToolTips(const CardStyle &style)
{
    // QToolTip's palette and font are application-wide, so the card prepared last sets them for
    // every tooltip.
    QToolTip::setPalette(palette(style));
    QToolTip::setFont(TextStyle::of(11).font());
}

} // namespace Tavelin
