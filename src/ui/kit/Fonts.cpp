#include "ui/kit/Fonts.h"

#include <algorithm>
#include <cmath>

namespace Tavelin {

QString Fonts::family(FontDesign design)
{
    switch (design) {
    case FontDesign::Rounded:
        return QStringLiteral("Quicksand");
    case FontDesign::Monospaced:
        return QStringLiteral("JetBrains Mono");
    case FontDesign::Default:
        break;
    }
    return QStringLiteral("Inter");
}

QFont Fonts::font(double pointSize, QFont::Weight weight, FontDesign design, double tracking)
{
    QFont font(family(design));
    font.setStyleHint(design == FontDesign::Monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(std::isfinite(pointSize) ? std::min(pointSize, 4096.0) : 1.0))));
    font.setWeight(weight);
    if (tracking != 0 && std::isfinite(tracking))
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace Tavelin
