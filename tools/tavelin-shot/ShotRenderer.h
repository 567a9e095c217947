#pragma once

#include "ShotOptions.h"

#include <QImage>

namespace Tavelin {

// Renders one view state on a transparent background, at the view's size in points times the
// scale. The picture is drawn by the same painter functions the widgets use.
class ShotRenderer
{
public:
    // The view's size in points.
    static QSizeF viewSize(const ShotOptions &options);
    // A null image when the view has no area at these settings.
    static QImage render(const ShotOptions &options);

private:
    static void paint(QPainter &painter, const ShotOptions &options, const QSizeF &size);
};

} // namespace Tavelin
