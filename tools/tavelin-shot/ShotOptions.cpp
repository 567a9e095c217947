/*
 * Turns the words after the program name into a ShotOptions value and supplies the usage text that
 * goes with it. The first word must name the view. After it, the loop reads flags in any order,
 * and later flags override earlier ones. On/off flags stand alone, and every other flag takes the
 * next word as its value. Any failure stops parsing and reports one message through the optional
 * `error` pointer. Parsing also fails when no output file was given.
 */
#include "ShotOptions.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace Tavelin {

namespace {

// Matching is exact and case-sensitive, so "Glass" or "compact_bar" is an unknown view.
std::optional<ShotOptions::View> viewNamed(const QString &name)
{
    if (name == QLatin1String("glass"))
        return ShotOptions::View::Glass;
    if (name == QLatin1String("glow"))
        return ShotOptions::View::Glow;
    if (name == QLatin1String("music-visual"))
        return ShotOptions::View::MusicVisual;
    if (name == QLatin1String("compact-bar"))
        return ShotOptions::View::CompactBar;
    if (name == QLatin1String("card"))
        return ShotOptions::View::Card;
    return std::nullopt;
}

// Text that does not parse is refused, and so are parsed values that are infinite or NaN. This
// keeps inf and nan out of phase, tint and the sizes.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Only unsigned decimals joined by a lowercase x match, such as "1200x630.5" giving 1200 by 630.5.
// "1200X630", "-5x10" and "1e3x10" fail. "0x0" matches here, but the renderer later refuses it as
// having no area.
std::optional<QSizeF> sizeFrom(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

} // namespace

QString ShotOptions::usage()
{
    return QStringLiteral(
        "usage: tavelin-shot VIEW --out FILE [--theme ID] [--dark|--light] [--style NAME] [--phase SECONDS]\n"
        "                    [--playing] [--reduce-motion] [--reduce-transparency] [--tint X] [--artwork IMAGE]\n"
        "                    [--camera-width PT] [--height PT] [--timer TEXT] [--scale DPR] [--size WxH]\n"
        "       tavelin-shot card --out FILE [--page ID] [--collapsed] [--dark|--light] [--theme ID]\n"
        "                    [--state FILE] [--backdrop | --over wash|white|black|text] [--tint X] [--blur-behind]\n"
        "                    [--reduce-transparency] [--scale DPR]\n"
        "VIEW is glass, glow, music-visual, compact-bar or card.\n");
}

std::optional<ShotOptions> ShotOptions::parse(const QStringList &arguments, QString *error)
{
    ShotOptions options;
    // The lambda returns std::nullopt so each failure can be a single return statement. `error`
    // may be null, in which case the message is dropped.
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (arguments.isEmpty())
        return fail(QStringLiteral("no view given"));
    // The view is only looked for in the first word, so a flag placed before it makes the whole
    // command fail as an unknown view.
    const std::optional<View> view = viewNamed(arguments.first());
    if (!view)
        return fail(QStringLiteral("unknown view: ") + arguments.first());
    options.view = *view;

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &flag = arguments.at(i);
        // Both flags share one field, so the last one given wins. For example, "--dark --light"
        // ends up light.
        if (flag == QLatin1String("--dark") || flag == QLatin1String("--light")) {
            options.dark = flag == QLatin1String("--dark");
            options.appearanceGiven = true;
            continue;
        }
        if (flag == QLatin1String("--collapsed")) {
            options.collapsed = true;
            continue;
        }
        if (flag == QLatin1String("--backdrop")) {
            options.backdrop = true;
            continue;
        }
        if (flag == QLatin1String("--blur-behind")) {
            options.blurBehind = true;
            continue;
        }
        if (flag == QLatin1String("--playing")) {
            options.playing = true;
            continue;
        }
        if (flag == QLatin1String("--reduce-motion")) {
            options.reduceMotion = true;
            continue;
        }
        if (flag == QLatin1String("--reduce-transparency")) {
            options.reduceTransparency = true;
            continue;
        }
        // Every flag not handled above consumes the next word unchecked. For example, "--out
        // --dark" writes to a file named "--dark".
        if (i + 1 >= arguments.size())
            return fail(QStringLiteral("missing value for ") + flag);
        const QString value = arguments.at(++i);
        if (flag == QLatin1String("--out")) {
            options.out = value;
        } else if (flag == QLatin1String("--theme")) {
            options.theme = value;
            options.themeGiven = true;
        } else if (flag == QLatin1String("--style")) {
            options.style = value;
        } else if (flag == QLatin1String("--artwork")) {
            options.artwork = value;
        } else if (flag == QLatin1String("--over")) {
            static const QHash<QString, Backdrop> kinds{{QStringLiteral("wash"), Backdrop::Wash},
                                                        {QStringLiteral("white"), Backdrop::White},
                                                        {QStringLiteral("black"), Backdrop::Black},
                                                        {QStringLiteral("text"), Backdrop::Text}};
            if (!kinds.contains(value))
                return fail(QStringLiteral("--over wants wash, white, black or text, got ") + value);
            // Choosing a backdrop kind also turns the backdrop on, so "--backdrop" is not needed
            // alongside it.
            options.backdrop = true;
            options.backdropKind = kinds.value(value);
        } else if (flag == QLatin1String("--page")) {
            options.page = value;
        } else if (flag == QLatin1String("--state")) {
            options.stateFile = value;
        } else if (flag == QLatin1String("--timer")) {
            options.timerText = value;
        } else if (flag == QLatin1String("--size")) {
            options.size = sizeFrom(value);
            if (!options.size)
                return fail(QStringLiteral("--size wants WxH, got ") + value);
        } else {
            // Any flag not named above lands here and needs a numeric value first. An unknown flag
            // followed by a non-number is therefore reported as wanting a number, not as unknown.
            const std::optional<double> parsed = number(value);
            if (!parsed)
                return fail(flag + QStringLiteral(" wants a number, got ") + value);
            if (flag == QLatin1String("--phase"))
                options.phase = *parsed;
            else if (flag == QLatin1String("--tint")) {
                options.tint = *parsed;
                options.tintGiven = true;
            }
            else if (flag == QLatin1String("--camera-width"))
                options.cameraWidth = *parsed;
            else if (flag == QLatin1String("--height"))
                options.height = *parsed;
            else if (flag == QLatin1String("--scale") && *parsed > 0 && *parsed <= 8)
                options.scale = *parsed;
            else
                return fail(QStringLiteral("unknown option or value out of range: ") + flag + QLatin1Char(' ') + value);
        }
    }
    // This is checked after the loop, so "--out" may appear anywhere among the flags.
    if (options.out.isEmpty())
        return fail(QStringLiteral("--out FILE is required"));
    return options;
}

} // namespace Tavelin
