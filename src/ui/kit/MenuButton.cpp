/*
 * A symbol button whose click prepares its own menu with the card's current style and pops it up
 * two pixels below the button's bottom-left corner.
 */
#include "ui/kit/MenuButton.h"

#include "ui/kit/CardEnvironment.h"
#include "ui/kit/CardMenus.h"

#include <QMenu>

namespace Tavelin {

MenuButton::MenuButton(const QString &symbol, double pointSize, Tone tone, QWidget *parent)
    : SymbolButton(symbol, pointSize, tone, parent)
    , m_menu(new QMenu(this))
{
    connect(this, &QAbstractButton::clicked, this, &MenuButton::showMenu);
}

void MenuButton::showMenu()
{
    CardMenus::prepare(m_menu, CardEnvironment::of(this).style());
    m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

} // namespace Tavelin
