#pragma once

#include <QFont>
#include <QString>

namespace Tavelin {

enum class FontDesign { Default, Rounded, Monospaced };

// The app's type: Inter as the system font, Quicksand as its rounded design and JetBrains
// Mono as its monospaced design. Sizes are points, which are logical pixels.
class Fonts
{
public:
    static QString family(FontDesign design);

    // The installed family that holds `weight` of `family` (or the weight nearest to it), and
    // that weight. A family that is not installed is returned as it is, with one warning.
    struct Face
    {
        QString family;
        QFont::Weight weight;
    };
    static Face face(const QString &family, QFont::Weight weight);
    // `tracking` is extra space between letters, in points.
    static QFont font(double pointSize, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::Default,
                      double tracking = 0);
};

} // namespace Tavelin
