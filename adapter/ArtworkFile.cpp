/*
 * Turns a player's art URL into image bytes. A data: URL is decoded in memory, a file URL is read
 * through BoundedFile with a LargestSize cap, and any other scheme yields nothing. cachedRead
 * keeps the last URL, file size, modification time and result in members, so a repeated call for
 * an unchanged file returns the stored bytes without reading the file again.
 */
#include "ArtworkFile.h"

#include "platform/BoundedFile.h"

#include <QFileInfo>
#include <QUrl>

namespace Tavelin::Adapter {

std::optional<QByteArray> ArtworkFile::read(const QString &artUrl)
{
    // The prefix is tested on the raw string, so readDataUrl gets the text exactly as the player
    // sent it.
    if (artUrl.startsWith(QLatin1String("data:")))
        return readDataUrl(artUrl);
    const QUrl url(artUrl);
    if (url.isLocalFile())
        return readLocalFile(url.toLocalFile());
    return std::nullopt;
}

std::optional<QByteArray> ArtworkFile::cachedRead(const QString &artUrl)
{
    const QUrl url(artUrl);
    // For a URL that is not a local file, size stays -1 and the time stays null, so a data: URL is
    // decoded again only when its text changes.
    const QFileInfo info(url.isLocalFile() ? url.toLocalFile() : QString());
    const qint64 size = url.isLocalFile() ? info.size() : -1;
    const QDateTime modified = url.isLocalFile() ? info.lastModified() : QDateTime();
    if (artUrl != m_url || size != m_size || modified != m_modified) {
        m_url = artUrl;
        m_size = size;
        m_modified = modified;
        m_bytes = read(artUrl);
    }
    return m_bytes;
}

std::optional<QByteArray> ArtworkFile::readDataUrl(const QString &artUrl)
{
    const qsizetype comma = artUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // mid(5, …) skips "data:". For "data:image/png;base64,AAAA" the header is "image/png;base64"
    // and the body is "AAAA".
    const QString header = artUrl.mid(5, comma - 5);
    const QByteArray body = artUrl.mid(comma + 1).toLatin1();
    QByteArray bytes;
    if (header.endsWith(QLatin1String(";base64"))) {
        const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        bytes = decoded.decoded;
    } else {
        bytes = QByteArray::fromPercentEncoding(body);
    }
    // An empty result is refused like an oversized one, so an empty body counts as no artwork.
    if (bytes.isEmpty() || bytes.size() > LargestSize)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ArtworkFile::readLocalFile(const QString &path)
{
    // Only regular files, checked once opened: a pipe or device behind the URL, even one
    // swapped in a moment ago, could block or never end.
    const BoundedFile::Result read = BoundedFile::read(path, LargestSize);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return *bytes;
}

} // namespace Tavelin::Adapter
