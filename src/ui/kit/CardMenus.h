#pragma once

#include "ui/kit/CardStyle.h"

class QMenu;
class QPalette;

namespace Tavelin {

// Menus and tooltips of the card look like the card: its type, and dark or light with it.
class CardMenus
{
public:
    static void prepare(QMenu *menu, const CardStyle &style);
    // Tooltips are the application's: follow the card's appearance.
    static void prepareToolTips(const CardStyle &style);

private:
    static QPalette palette(const CardStyle &style);
};

} // namespace Tavelin
