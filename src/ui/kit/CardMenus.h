#pragma once

#include "ui/kit/CardStyle.h"

class QMenu;

namespace Tavelin {

// Menus of the card look like the card: its type, and dark or light with it.
class CardMenus
{
public:
    static void prepare(QMenu *menu, const CardStyle &style);
};

} // namespace Tavelin
