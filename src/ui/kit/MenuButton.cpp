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
    const CardEnvironment &environment = CardEnvironment::of(this);
    CardMenus::prepare(m_menu, environment.style());
    if (!m_announced) {
        environment.watchMenu(m_menu);
        m_announced = true;
    }
    m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

} // namespace Tavelin
