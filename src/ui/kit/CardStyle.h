#pragma once

#include "theme/NotchTheme.h"

#include <QColor>

namespace Tavelin {

// The tones a card control can be drawn in. Pages pick a tone, never a colour.
enum class Tone {
    Foreground, // the card's text colour: white when dark, a 0.12 grey when light
    Secondary,  // the foreground at SecondaryOpacity, for captions and quiet symbols
    Accent,     // the theme's primary colour
    Black,      // text on an accent-filled capsule
    Warning,    // error texts
};

// Where every colour of the card comes from: whether the card is dark, and its theme.
struct CardStyle
{
    // How strongly the secondary style shows the foreground.
    static constexpr double SecondaryOpacity = 0.6;

    bool dark = true;
    NotchTheme theme = NotchTheme::lookup(QStringLiteral("aurora"));

    QColor foreground() const;
    QColor secondary() const;
    QColor accent() const { return theme.primary; }
    QColor color(Tone tone) const;
    // `tone` with its opacity multiplied by `opacity`.
    QColor color(Tone tone, double opacity) const;

    bool operator==(const CardStyle &other) const;
};

} // namespace Tavelin
