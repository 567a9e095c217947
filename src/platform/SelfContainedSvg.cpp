/*
 * Screens image bytes before Qt decodes them. The format is decided from the content alone. An SVG
 * drawing is streamed token by token from a reader into a writer. Each `<image>` whose href is not
 * a data: URI is dropped together with everything inside it, as are the document type and entity
 * references. Other formats pass through unchanged. Compressed SVG, and XML that is not
 * well-formed, yield nothing.
 */
#include "platform/SelfContainedSvg.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Tavelin::SelfContainedSvg {

namespace {

// True as soon as an attribute whose local name is href has a value that does not start with
// data:, compared without case after trimming. Because name() drops the prefix, xlink:href and a
// plain href are both checked. For example, " DATA:image/png;…" stays, while "pic.png" counts as
// outside.
bool namesOutside(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() != QLatin1String("href"))
            continue;
        if (!attribute.value().trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Written as it was spelt, prefixes and declarations included: the writer's own namespace
// handling would rename them, which Qt's SVG reader does not follow.
void writeStartElement(QXmlStreamWriter &writer, const QXmlStreamReader &reader)
{
    // Namespace declarations are written back as plain xmlns or xmlns:prefix attributes, before
    // the element's other attributes, each under its qualified name.
    writer.writeStartElement(reader.qualifiedName().toString());
    for (const QXmlStreamNamespaceDeclaration &declaration : reader.namespaceDeclarations()) {
        const QString prefix = declaration.prefix().toString();
        writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                              declaration.namespaceUri().toString());
    }
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
}

std::optional<QByteArray> withoutOutsideImages(const QByteArray &drawing)
{
    QXmlStreamReader reader(drawing);
    QByteArray cleaned;
    QXmlStreamWriter writer(&cleaned);
    // Nesting depth inside a dropped `<image>`: 1 right after its start tag and back to 0 at its
    // matching end tag. For example, `<image><title/></image>` goes 1, 2, 1, 0, so the element and
    // all its descendants are skipped.
    int skippedDepth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (skippedDepth > 0) {
            if (reader.isStartElement())
                ++skippedDepth;
            else if (reader.isEndElement())
                --skippedDepth;
            continue;
        }
        // Matching on the local name catches a prefixed svg:image as well.
        if (reader.isStartElement() && reader.name() == QLatin1String("image") && namesOutside(reader.attributes())) {
            skippedDepth = 1;
            continue;
        }
        // The document type carries no entities worth keeping and could declare outside ones.
        if (reader.isDTD() || reader.isEntityReference())
            continue;
        // Start elements go through writeStartElement so that prefixes and declarations keep their
        // spelling; every other token is copied as read.
        if (reader.isStartElement())
            writeStartElement(writer, reader);
        else
            writer.writeCurrentToken(reader);
    }
    // A reader error, from XML that is not well-formed or is cut short, discards whatever was
    // written so far.
    if (reader.hasError())
        return std::nullopt;
    return cleaned;
}

} // namespace

std::optional<QByteArray> sanitized(const QByteArray &imageBytes)
{
    // The buffer lets imageFormat look at the bytes themselves, since there is no file name to go
    // by.
    QBuffer buffer;
    buffer.setData(imageBytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    // Only a format named exactly svg is rewritten.
    if (format == "svg")
        return withoutOutsideImages(imageBytes);
    // Any other svg-prefixed format, such as svgz for a compressed drawing, is turned away rather
    // than decompressed.
    if (format.startsWith("svg"))
        return std::nullopt;
    // Every other format comes back as it came, including bytes that no reader recognises.
    return imageBytes;
}

} // namespace Tavelin::SelfContainedSvg
