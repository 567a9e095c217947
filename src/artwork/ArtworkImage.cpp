#include "artwork/ArtworkImage.h"

#include "artwork/CoverImage.h"
#include "platform/SelfContainedSvg.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace Tavelin {

namespace {

// The header's size is all that is read before the limits are checked, so a file that
// claims 60000 x 60000 pixels costs nothing.
bool hasAcceptableSize(const QSize &size)
{
    if (!size.isValid())
        return false;
    const bool sidesInRange = size.width() >= ArtworkImage::minSide && size.height() >= ArtworkImage::minSide
        && size.width() <= ArtworkImage::maxSide && size.height() <= ArtworkImage::maxSide;
    return sidesInRange && qint64(size.width()) * size.height() <= ArtworkImage::maxPixels;
}

// JPEG has no alpha: transparent parts go onto white, as a browser shows them on a page.
QImage flattened(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.setDevicePixelRatio(image.devicePixelRatio());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

std::optional<QByteArray> encodedJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(ArtworkImage::jpegQuality);
    if (!writer.write(image))
        return std::nullopt;
    // Kept for weeks in the caches: without the room the buffer grew by.
    bytes.squeeze();
    return bytes;
}

} // namespace

std::optional<QByteArray> ArtworkImage::normalized(const QByteArray &input)
{
    if (input.size() > maxInputBytes)
        return std::nullopt;
    // Reading an SVG's size already draws it, and with it what it refers to.
    const std::optional<QByteArray> safe = SelfContainedSvg::sanitized(input);
    if (!safe)
        return std::nullopt;
    const QByteArray &bytes = *safe;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;

    if (!hasAcceptableSize(reader.size()))
        return std::nullopt;
    // Every picture within the bounds above is taken: the budget is the whole pixel bound.
    const QImage image = CoverImage::decode(bytes, thumbnailSide, maxPixels);
    if (image.isNull())
        return std::nullopt;
    return encodedJpeg(flattened(image));
}

} // namespace Tavelin
