#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tavelin {

// What tavelin-shot was asked to render.
struct ShotOptions
{
    enum class View { Glass, Glow, MusicVisual, CompactBar, Card };

    View view = View::Glass;
    QString out;
    QString theme = QStringLiteral("aurora");
    bool themeGiven = false;
    bool dark = true;
    bool appearanceGiven = false; // --dark or --light was given
    QString style = QStringLiteral("Vinyl");
    double phase = 0;
    bool playing = false;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    double tint = 0.3;
    bool tintGiven = false;
    // The desktop blurs behind the card (the glass lets a little of it through).
    bool blurBehind = false;
    QString artwork;
    double cameraWidth = 0;
    double height = 32;
    double scale = 1;
    std::optional<QSizeF> size;
    std::optional<QString> timerText;
    // The card: the page to show, the collapsed bar instead, a state file, a backdrop behind.
    std::optional<QString> page;
    bool collapsed = false;
    QString stateFile;
    bool backdrop = false;
    // What lies behind the panel with a backdrop: a wallpaper-like wash, plain white or black,
    // or a window full of text.
    enum class Backdrop { Wash, White, Black, Text };
    Backdrop backdropKind = Backdrop::Wash;

    // Parses the arguments after the program name; on failure returns nothing and sets `error`.
    static std::optional<ShotOptions> parse(const QStringList &arguments, QString *error);
    static QString usage();
};

} // namespace Tavelin
