#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace Tavelin {

// Decodes a cover for showing: once, scaled down while it is decoded so that its longer side
// is at most the size shown, and never holding more full-size pixels than a budget allows.
// JPEG is scaled by its decoder and PNG row by row; any other format is decoded whole only
// when it fits the budget. Slow for large pictures: run it off the GUI thread.
class CoverImage
{
public:
    static constexpr int shownSide = 600;
    static constexpr qint64 pixelBudget = 4'000'000;
    static constexpr qint64 maxInputBytes = 3'000'000;
    static constexpr int maxSide = 12000;
    static constexpr qint64 maxPixels = 30'000'000;

    // A null image for anything that is not a picture within those bounds.
    static QImage decode(const QByteArray &bytes, int side = shownSide, qint64 budget = pixelBudget);

    // Longest side at most `limit`, aspect ratio kept, never enlarged.
    static QSize fitted(const QSize &size, int limit);
};

} // namespace Tavelin
