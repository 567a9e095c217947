#include "ui/kit/Contrast.h"

#include "ui/kit/StandardColors.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor opaque(const QColor &color)
{
    QColor solid = color;
    solid.setAlphaF(1);
    return solid;
}

} // namespace

double Contrast::luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double Contrast::ratio(const QColor &foreground, const QColor &background)
{
    const QColor behind = opaque(background);
    const double a = luminance(StandardColors::over(foreground, behind));
    const double b = luminance(behind);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool Contrast::isLargeText(double pointSize, bool bold)
{
    return pointSize >= 18 || (bold && pointSize >= 14);
}

QColor Contrast::legible(const QColor &color, const QColor &background, double minimum)
{
    if (ratio(color, background) >= minimum)
        return color;
    const bool towardsBlack = luminance(opaque(background)) > 0.18;
    const QColor hsl = color.toHsl();
    const double hue = hsl.hslHueF();
    const double saturation = hsl.hslSaturationF();
    const double start = hsl.lightnessF();
    // Lightness moves one way only, so the first shade that reaches the ratio is the closest
    // to the theme's own colour.
    QColor shade = color;
    for (int step = 1; step <= 100; ++step) {
        const double lightness = towardsBlack ? start * (1 - step / 100.0) : start + (1 - start) * step / 100.0;
        shade = QColor::fromHslF(float(hue), float(saturation), float(lightness), color.alphaF());
        if (ratio(shade, background) >= minimum)
            return shade;
    }
    // A faint colour at the end of its shades: let it cover more of what is behind.
    while (shade.alphaF() < 1) {
        shade.setAlphaF(std::min(1.0f, shade.alphaF() + 0.02f));
        if (ratio(shade, background) >= minimum)
            return shade;
    }
    return shade;
}

} // namespace Tavelin
