#include "artwork/ArtworkImage.h"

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

// Longest side at most `limit`, aspect ratio kept, never enlarged.
QSize thumbnailSize(const QSize &size, int limit)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= limit)
        return size;
    const double scale = double(limit) / longest;
    return QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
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
    return bytes;
}

} // namespace

std::optional<QByteArray> ArtworkImage::normalized(const QByteArray &bytes)
{
    if (bytes.size() > maxInputBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;

    const QSize size = reader.size();
    if (!hasAcceptableSize(size))
        return std::nullopt;
    // Decoders that can scale while decoding (JPEG) never hold the full-size pixels.
    const QSize target = thumbnailSize(size, thumbnailSide);
    if (target != size && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(target);

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // Others are scaled here: premultiplied pixels scale much faster than the reader's own
    // fallback does it. The orientation was applied while reading, so the target may be turned.
    const QSize upright = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90) ? target.transposed() : target;
    if (image.size() != upright) {
        if (image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        image = image.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return encodedJpeg(flattened(image));
}

} // namespace Tavelin
