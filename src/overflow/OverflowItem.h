#pragma once

#include <QIcon>
#include <QString>

#include <memory>

namespace Tavelin {

class AccessibleElement;

// One control that another application shows in the menu bar.
struct OverflowItem
{
    QString id;
    QString title;
    QIcon icon;
    std::shared_ptr<AccessibleElement> element;
    double x = 0;
    double width = 0;
};

} // namespace Tavelin
