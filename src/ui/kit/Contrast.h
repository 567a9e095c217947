#pragma once

#include <QColor>

namespace Tavelin {

// Contrast of text against what lies behind it, as the web's accessibility guidelines measure
// it: the ratio of relative luminances, 1 (none) to 21 (black on white).
class Contrast
{
public:
    // What ordinary text needs; large text (18 points, or bold from 14) needs LargeTextRatio.
    static constexpr double TextRatio = 4.5;
    static constexpr double LargeTextRatio = 3.0;

    // Relative luminance of an opaque sRGB colour, 0 to 1.
    static double luminance(const QColor &color);
    // Contrast of `foreground` (laid over `background` with its own opacity) against `background`.
    static double ratio(const QColor &foreground, const QColor &background);
    static bool isLargeText(double pointSize, bool bold);

    // `color` of the same hue and saturation, darkened over a light background or lightened
    // over a dark one, just enough to reach `minimum` against `background`; a translucent colour
    // that cannot reach it by shade alone is made more opaque.
    static QColor legible(const QColor &color, const QColor &background, double minimum);
};

} // namespace Tavelin
