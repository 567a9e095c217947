#pragma once

#include "ui/kit/SymbolButton.h"

class QMenu;

namespace Tavelin {

// A borderless symbol button that opens its menu below itself, styled like the card.
class MenuButton : public SymbolButton
{
    Q_OBJECT
public:
    MenuButton(const QString &symbol, double pointSize, Tone tone, QWidget *parent = nullptr);

    QMenu *menu() const { return m_menu; }
    void showMenu();

private:
    QMenu *m_menu;
};

} // namespace Tavelin
