/*
 * Holds the fixed catalog of ten themes. The catalog is built once on first use and returned by
 * reference. Lookup by id falls back to the first theme when no id matches.
 */
#include "theme/NotchTheme.h"

namespace Tavelin {

namespace {

// QString::fromLatin1 is enough because every literal passed in is plain ASCII.
NotchTheme makeTheme(const char *id, const char *name, const char *subtitle, QRgb primary, QRgb secondary, int motion,
                     double response, double damping)
{
    return NotchTheme{QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(subtitle),
                      QColor::fromRgb(primary), QColor::fromRgb(secondary), motion, response, damping};
}

QList<NotchTheme> buildCatalog()
{
    // Order matters: the first entry, graphite, is what lookup returns for an unknown id.
    return {
        makeTheme("graphite", "Graphite", "Quiet shimmer", qRgb(198, 233, 139), qRgb(185, 193, 208), 0, 0.42, 0.88),
        makeTheme("aurora", "Aurora", "Northern drift", qRgb(105, 245, 193), qRgb(169, 138, 255), 1, 0.55, 0.84),
        makeTheme("ocean", "Ocean", "Tidal flow", qRgb(108, 222, 255), qRgb(52, 122, 255), 2, 0.50, 0.90),
        makeTheme("sunset", "Sunset", "Golden sweep", qRgb(255, 192, 133), qRgb(255, 98, 140), 3, 0.48, 0.86),
        makeTheme("nebula", "Nebula", "Slow orbit", qRgb(202, 176, 255), qRgb(100, 112, 255), 4, 0.58, 0.82),
        makeTheme("rose", "Rose", "Soft breathing", qRgb(255, 178, 203), qRgb(255, 218, 194), 5, 0.52, 0.92),
        makeTheme("glacier", "Glacier", "Crystal light", qRgb(185, 238, 255), qRgb(218, 227, 255), 6, 0.38, 0.90),
        makeTheme("ember", "Ember", "Warm embers", qRgb(255, 171, 103), qRgb(255, 89, 75), 7, 0.45, 0.85),
        makeTheme("matcha", "Matcha", "Organic sway", qRgb(212, 234, 156), qRgb(127, 199, 165), 8, 0.60, 0.90),
        makeTheme("prism", "Prism", "Spectrum spin", qRgb(148, 223, 255), qRgb(237, 157, 255), 9, 0.50, 0.80),
    };
}

} // namespace

const QList<NotchTheme> &NotchTheme::all()
{
    // Function-local statics are initialised once, thread-safely.
    static const QList<NotchTheme> catalog = buildCatalog();
    return catalog;
}

// This is a linear scan over the ten entries. The returned reference points into the static
// catalog, so it stays valid for the rest of the program.
const NotchTheme &NotchTheme::lookup(const QString &id)
{
    const QList<NotchTheme> &catalog = all();
    for (const NotchTheme &theme : catalog) {
        if (theme.id == id)
            return theme;
    }
    // An empty or unknown id gives Graphite.
    return catalog.first();
}

} // namespace Tavelin
