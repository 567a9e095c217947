#pragma once

#include "ui/kit/Fonts.h"

#include <QFont>

namespace Tavelin {

// The type of one text of the card: size in points, weight, design and letter tracking.
struct TextStyle
{
    double size = 11;
    QFont::Weight weight = QFont::Normal;
    FontDesign design = FontDesign::Default;
    double tracking = 0;

    QFont font() const { return Fonts::font(size, weight, design, tracking); }

    static TextStyle of(double size, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::Default,
                        double tracking = 0)
    {
        return TextStyle{size, weight, design, tracking};
    }
};

} // namespace Tavelin
