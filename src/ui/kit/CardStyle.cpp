#include "ui/kit/CardStyle.h"

#include "ui/kit/StandardColors.h"

namespace Tavelin {

QColor CardStyle::foreground() const
{
    return dark ? QColor(Qt::white) : StandardColors::white(0.12);
}

QColor CardStyle::secondary() const
{
    return StandardColors::withOpacity(foreground(), SecondaryOpacity);
}

QColor CardStyle::color(Tone tone) const
{
    switch (tone) {
    case Tone::Foreground:
        return foreground();
    case Tone::Secondary:
        return secondary();
    case Tone::Accent:
        return accent();
    case Tone::Black:
        return Qt::black;
    case Tone::Warning:
        return StandardColors::orange();
    }
    return foreground();
}

QColor CardStyle::color(Tone tone, double opacity) const
{
    return StandardColors::withOpacity(color(tone), opacity);
}

bool CardStyle::operator==(const CardStyle &other) const
{
    return dark == other.dark && theme.id == other.theme.id && theme.primary == other.theme.primary;
}

} // namespace Tavelin
