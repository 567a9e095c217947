/*
 * Colour helpers that clamp their fractions with unit(), work on floating-point channels and
 * return a new QColor. over() composites straight (not premultiplied) channels, weighting each
 * colour by its share of the combined alpha.
 */
#include "ui/kit/StandardColors.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

double unit(double value)
{
    // NaN and infinities become 0.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

} // namespace

QColor StandardColors::white(double level)
{
    const double v = unit(level);
    return QColor::fromRgbF(float(v), float(v), float(v), 1.0f);
}

QColor StandardColors::withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * unit(opacity)));
    return color;
}

QColor StandardColors::mix(const QColor &from, const QColor &to, double t)
{
    const double u = unit(t);
    // Plain linear interpolation per channel: t 0.25 from 0 to 1 gives 0.25.
    const auto channel = [u](float a, float b) { return float(a + (b - a) * u); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

QColor StandardColors::over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    // The bottom shows through only the part the top leaves uncovered. For example, top alpha 0.5
    // over an opaque bottom gives b = 0.5 and alpha 1, so each channel is an even blend.
    const double b = bottom.alphaF() * (1 - a);
    const double alpha = a + b;
    // Two fully transparent colours would divide by zero, so transparent black is returned.
    if (alpha <= 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    const auto channel = [&](double t, double u) { return float((t * a + u * b) / alpha); };
    return QColor::fromRgbF(channel(top.redF(), bottom.redF()), channel(top.greenF(), bottom.greenF()),
                            channel(top.blueF(), bottom.blueF()), float(alpha));
}

} // namespace Tavelin
