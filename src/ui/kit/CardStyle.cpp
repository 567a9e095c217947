#include "ui/kit/CardStyle.h"

#include "ui/kit/Contrast.h"
#include "ui/kit/StandardColors.h"
#include "ui/kit/TextSurroundings.h"

#include <QList>

namespace Tavelin {

namespace {

// The strongest the glow shows over the glass (animated), in each appearance.
constexpr double StrongestDarkGlow = 0.24;
constexpr double StrongestLightGlow = 0.16;
// The strongest fills a text sits on: a selected chip (primary), a selected theme card (foreground).
constexpr double StrongestAccentFill = 0.18;
constexpr double StrongestForegroundFill = 0.12;
// A little above the goal, so anti-aliased edges and the glow's drift never dip below it.
constexpr double TargetRatio = Contrast::TextRatio + 0.15;

} // namespace

QColor CardStyle::materialColor(bool dark)
{
    return StandardColors::white(dark ? 0.11 : 0.93);
}

QColor CardStyle::foreground() const
{
    return color(Tone::Foreground);
}

QColor CardStyle::secondary() const
{
    return color(Tone::Secondary);
}

QColor CardStyle::rawColor(Tone tone) const
{
    const QColor primaryText = dark ? QColor(Qt::white) : StandardColors::white(0.12);
    switch (tone) {
    case Tone::Foreground:
        return primaryText;
    case Tone::Secondary:
        return StandardColors::withOpacity(primaryText, SecondaryOpacity);
    case Tone::Accent:
        return theme.primary;
    case Tone::Black:
        return Qt::black;
    case Tone::Warning:
        return StandardColors::orange();
    }
    return primaryText;
}

QList<QColor> textSurroundings(const CardStyle &style, Tone tone)
{
    // The wash at tint 0 leaves the material as it is; a stronger wash only moves it further
    // from the text. Under a blur, a little of a black or white window shows through.
    const QColor material = CardStyle::materialColor(style.dark);
    const QColor behind = style.dark ? QColor(Qt::white) : QColor(Qt::black);
    const double glow = style.dark ? StrongestDarkGlow : StrongestLightGlow;
    QList<QColor> glass;
    for (const QColor &base : {material, StandardColors::mix(material, behind, 1 - CardStyle::MaterialOpacityUnderBlur)}) {
        glass << base << StandardColors::over(StandardColors::withOpacity(style.theme.primary, glow), base)
              << StandardColors::over(StandardColors::withOpacity(style.theme.secondary, glow), base);
    }
    // Warnings stand on the glass alone.
    if (tone == Tone::Warning)
        return glass;
    // Accent symbols stand on accent tiles; texts also on selected chips, tabs and theme cards.
    QList<QColor> all = glass;
    for (const QColor &base : std::as_const(glass)) {
        all << StandardColors::over(style.fill(Tone::Accent, StrongestAccentFill), base);
        if (tone != Tone::Accent)
            all << StandardColors::over(style.fill(Tone::Foreground, StrongestForegroundFill), base);
    }
    return all;
}

QList<QColor> CardStyle::surroundings() const
{
    return textSurroundings(*this, Tone::Foreground);
}

const CardStyle::Shades &CardStyle::shades() const
{
    if (m_shades && m_shades->dark == dark && m_shades->primary == theme.primary)
        return *m_shades;
    auto shades = std::make_shared<Shades>();
    shades->dark = dark;
    shades->primary = theme.primary;
    for (Tone tone : {Tone::Foreground, Tone::Secondary, Tone::Accent, Tone::Black, Tone::Warning}) {
        QColor shade = rawColor(tone);
        // Black is drawn on the accent's own fill, never on the glass.
        if (tone != Tone::Black) {
            for (const QColor &background : textSurroundings(*this, tone))
                shade = Contrast::legible(shade, background, TargetRatio);
        }
        shades->colors[std::size_t(tone)] = shade;
    }
    m_shades = std::move(shades);
    return *m_shades;
}

QColor CardStyle::color(Tone tone) const
{
    return shades().colors[std::size_t(tone)];
}

QColor CardStyle::color(Tone tone, double opacity) const
{
    return StandardColors::withOpacity(color(tone), opacity);
}

QColor CardStyle::fill(Tone tone, double opacity) const
{
    return StandardColors::withOpacity(rawColor(tone), opacity);
}

bool CardStyle::operator==(const CardStyle &other) const
{
    return dark == other.dark && theme.id == other.theme.id && theme.primary == other.theme.primary;
}

} // namespace Tavelin
