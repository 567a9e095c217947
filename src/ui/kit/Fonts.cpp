#include "ui/kit/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace Tavelin {

namespace {

// Some distributions split a family into one family per weight ("Quicksand Medium",
// "Quicksand Light"), so asking the family for a weight it lists under another name falls
// back to its regular face. Every installed family whose name is `family` or starts with it
// is asked which weights it holds.
QMap<int, QString> weightsOf(const QString &family)
{
    QMap<int, QString> weights;
    const QStringList families = QFontDatabase::families();
    for (const QString &candidate : families) {
        if (candidate != family && !candidate.startsWith(family + QLatin1Char(' ')))
            continue;
        const QString suffix = candidate.mid(family.size()).trimmed();
        // A family of another width or style ("Inter Display", "… Italic") is not a weight.
        if (suffix.contains(QLatin1String("Display")) || suffix.contains(QLatin1String("Italic"))
            || suffix.contains(QLatin1String("Condensed")))
            continue;
        const QStringList styles = QFontDatabase::styles(candidate);
        for (const QString &style : styles) {
            if (QFontDatabase::italic(candidate, style))
                continue;
            const int weight = QFontDatabase::weight(candidate, style);
            // The family's own name wins over a split family holding the same weight.
            if (!weights.contains(weight) || candidate == family)
                weights.insert(weight, candidate);
        }
    }
    return weights;
}

} // namespace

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

Fonts::Face Fonts::face(const QString &family, QFont::Weight weight)
{
    static QHash<QString, QMap<int, QString>> installed;
    auto it = installed.find(family);
    if (it == installed.end()) {
        it = installed.insert(family, weightsOf(family));
        if (it->isEmpty())
            qWarning("Tavelin: the font \"%s\" is not installed; texts use the system's sans-serif font.", qPrintable(family));
    }
    if (it->isEmpty())
        return {family, weight};
    // The installed weight nearest to the one asked for; between two, the heavier one.
    int best = it->firstKey();
    for (auto w = it->cbegin(); w != it->cend(); ++w) {
        if (std::abs(w.key() - int(weight)) <= std::abs(best - int(weight)))
            best = w.key();
    }
    return {it->value(best), QFont::Weight(best)};
}

QFont Fonts::font(double pointSize, QFont::Weight weight, FontDesign design, double tracking)
{
    const Face resolved = face(family(design), weight);
    QFont font(resolved.family);
    font.setStyleHint(design == FontDesign::Monospaced ? QFont::Monospace : QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(std::isfinite(pointSize) ? std::min(pointSize, 4096.0) : 1.0))));
    font.setWeight(resolved.weight);
    if (tracking != 0 && std::isfinite(tracking))
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace Tavelin
