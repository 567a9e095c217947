#pragma once

#include <QColor>

namespace Tavelin {

// Fixed sRGB stand-ins for the desktop's named colours, and the small colour helpers the views
// are described with.
class StandardColors
{
public:
    static QColor gray() { return QColor(142, 142, 147); }
    static QColor red() { return QColor(255, 59, 48); }
    static QColor orange() { return QColor(255, 149, 0); }
    static QColor yellow() { return QColor(255, 204, 0); }
    static QColor green() { return QColor(52, 199, 89); }
    static QColor cyan() { return QColor(50, 173, 230); }
    static QColor blue() { return QColor(0, 122, 255); }
    static QColor purple() { return QColor(175, 82, 222); }
    static QColor pink() { return QColor(255, 45, 85); }

    // An opaque grey of the given white level (0 black, 1 white).
    static QColor white(double level);
    // `color` with its opacity multiplied by `opacity`.
    static QColor withOpacity(QColor color, double opacity);
    // The colour `t` of the way from `from` to `to`, opacity included.
    static QColor mix(const QColor &from, const QColor &to, double t);
    // `top` laid over `bottom` (source-over), as one colour.
    static QColor over(const QColor &top, const QColor &bottom);
};

} // namespace Tavelin
