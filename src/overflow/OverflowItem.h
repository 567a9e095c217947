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
    // False for a tray icon whose place in the panel the desktop does not tell: it is listed
    // after every placed control, never in the overflow group, with x at the screen's right edge.
    bool positionKnown = true;
    // The process of the application that shows the control; 0 when unknown. Views find the
    // application's icon through it when the control brings none of its own.
    qint64 processId = 0;
};

} // namespace Tavelin
