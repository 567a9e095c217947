#pragma once

#include "theme/NotchTheme.h"

#include <QColor>
#include <QList>

#include <array>
#include <memory>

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
//
// Texts and symbols are drawn in shades of the tones that stay legible on the glass: in light
// mode the theme's pale accents and the orange of warnings are darkened (same hue) until they
// reach the contrast text needs against the lightest and the darkest glass they can sit on.
// Fills keep the tones as they are.
struct CardStyle
{
    // How strongly the secondary style shows the foreground.
    static constexpr double SecondaryOpacity = 0.6;
    // How much of the glass's material covers a blur of the desktop behind it: enough that
    // white text on dark glass keeps its contrast over a white window.
    static constexpr double MaterialOpacityUnderBlur = 0.92;

    CardStyle(bool dark = true, NotchTheme theme = NotchTheme::lookup(QStringLiteral("aurora")))
        : dark(dark)
        , theme(std::move(theme))
    {
    }

    bool dark;
    NotchTheme theme;

    // The glass's material: a blur of the desktop is nearly one colour, this one.
    static QColor materialColor(bool dark);

    QColor foreground() const;
    QColor secondary() const;
    // The theme's primary colour as it is, for fills, tracks and rings.
    QColor accent() const { return theme.primary; }
    // The colour of a text or symbol in `tone`.
    QColor color(Tone tone) const;
    // `tone` with its opacity multiplied by `opacity`.
    QColor color(Tone tone, double opacity) const;
    // A fill in `tone` at `opacity`: the tone itself, not its text shade.
    QColor fill(Tone tone, double opacity = 1) const;

    bool operator==(const CardStyle &other) const;

    // Backgrounds a text can sit on: the material with and without the glow and the fills of
    // selected controls, at the tints that make them lightest and darkest.
    QList<QColor> surroundings() const;

private:
    QColor rawColor(Tone tone) const;
    // Text shades, worked out on first use for this theme and appearance.
    struct Shades
    {
        bool dark;
        QColor primary;
        std::array<QColor, 5> colors;
    };
    mutable std::shared_ptr<const Shades> m_shades;
    const Shades &shades() const;
};

} // namespace Tavelin
