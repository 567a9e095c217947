#pragma once

#include <QImage>

namespace Tavelin {

// The icons of running applications, as the desktop shows them in its launchers.
class ApplicationIcons
{
public:
    virtual ~ApplicationIcons() = default;

    // Any thread; may block on file reads. The icon of the application that process `processId`
    // belongs to, drawn `pixelSize` pixels square; a null image when none can be found.
    virtual QImage icon(qint64 processId, int pixelSize) const = 0;
};

} // namespace Tavelin
