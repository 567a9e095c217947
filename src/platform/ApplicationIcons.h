#pragma once

#include <QImage>
#include <QStringList>

namespace Tavelin {

// The icons the desktop shows: those of running applications, as its launchers show them, and
// the named icons of its icon theme. Found and decoded here, never by Qt's theme loader, which
// reads whatever a theme's files point to on the thread that draws.
class ApplicationIcons
{
public:
    virtual ~ApplicationIcons() = default;

    // Any thread; may block on file reads. The icon of the application that process `processId`
    // belongs to, drawn `pixelSize` pixels square; a null image when none can be found.
    virtual QImage icon(qint64 processId, int pixelSize) const = 0;

    // Any thread; may block on file reads. The first of `names` that the icon theme has, fitted
    // into `pixelSize` pixels square (a drawing at that size, a picture never enlarged); a null
    // image when the theme has none of them.
    virtual QImage themeIcon(const QStringList &names, int pixelSize) const = 0;
};

} // namespace Tavelin
