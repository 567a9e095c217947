#pragma once

#include "ui/kit/CardStyle.h"

#include <QColor>
#include <QList>

namespace Tavelin {

// The backgrounds a text or symbol in `tone` can sit on in a card of `style`: the glass's
// material (and, under a blur, a little of a black or white window behind it), lit by the glow
// at its strongest, and for tones drawn on controls, the fills of selected controls.
QList<QColor> textSurroundings(const CardStyle &style, Tone tone);

} // namespace Tavelin
