#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

namespace Tavelin::Testing {

// The bytes of an image file in the given format, as a server would send them.
inline QByteArray encodedImage(const QImage &image, const char *format,
                               QImageIOHandler::Transformations transform = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transform);
    writer.write(image);
    return bytes;
}

// A small cover in one colour, as a PNG.
inline QByteArray coverPng(QColor colour = Qt::darkCyan)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    return encodedImage(image, "png");
}

} // namespace Tavelin::Testing
