#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Tavelin::Adapter {

// The image behind a player's art URL. Only local files and data: URLs are read; the
// adapter never downloads anything.
class ArtworkFile
{
public:
    static constexpr qint64 LargestSize = 3'000'000;

    // The bytes, or nothing for another scheme, a missing file or more than LargestSize bytes.
    static std::optional<QByteArray> read(const QString &artUrl);

    // Like read(), but reads a file again only when its URL, size or modification time changed.
    std::optional<QByteArray> cachedRead(const QString &artUrl);

private:
    static std::optional<QByteArray> readDataUrl(const QString &artUrl);
    static std::optional<QByteArray> readLocalFile(const QString &path);

    QString m_url;
    qint64 m_size = -1;
    QDateTime m_modified;
    std::optional<QByteArray> m_bytes;
};

} // namespace Tavelin::Adapter
