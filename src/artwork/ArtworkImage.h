#pragma once

#include <QByteArray>

#include <optional>

namespace Tavelin {

// Brings a downloaded cover into the one form the cache and the views use: an upright
// JPEG whose longer side is at most 600 pixels. Also the last check on downloaded bytes:
// anything too large, too small or undecodable yields nothing.
class ArtworkImage
{
public:
    static constexpr qint64 maxInputBytes = 3'000'000;
    static constexpr int minSide = 32;
    static constexpr int maxSide = 12000;
    static constexpr qint64 maxPixels = 30'000'000;
    static constexpr int thumbnailSide = 600;
    static constexpr int jpegQuality = 90;

    static std::optional<QByteArray> normalized(const QByteArray &bytes);
};

} // namespace Tavelin
