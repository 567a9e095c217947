/*
 * Reads and writes cache entries as files in one directory; every committed write then prunes the
 * folder back to maxFiles .json files.
 */
#include "artwork/ArtworkCacheFolder.h"

#include "platform/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace Tavelin {

ArtworkCacheFolder::ArtworkCacheFolder(QString directory)
    : m_directory(std::move(directory))
{
}

std::optional<ArtworkCacheEntry> ArtworkCacheFolder::read(const QString &fileName) const
{
    if (m_directory.isEmpty())
        return std::nullopt;
    const BoundedFile::Result read = BoundedFile::read(QDir(m_directory).filePath(fileName), maxFileBytes);
    // Only the file's bytes are decoded; any other result of BoundedFile::read is a miss.
    if (const QByteArray *json = std::get_if<QByteArray>(&read))
        return ArtworkCacheEntry::decoded(*json);
    return std::nullopt;
}

void ArtworkCacheFolder::write(const QString &fileName, const ArtworkCacheEntry &entry) const
{
    // The directory is created on the first write.
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory))
        return;
    QSaveFile file(QDir(m_directory).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.encoded()) < 0 || !file.commit())
        return;
    // Pruning runs only after a committed write.
    prune();
}

void ArtworkCacheFolder::prune() const
{
    QFileInfoList files;
    const QFileInfoList listed = QDir(m_directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(files),
                 [](const QFileInfo &info) { return info.suffix() == QLatin1String("json"); });
    // Only .json files count, hidden ones included. With 203 of them, the three oldest by
    // modification time are removed; ties keep listing order.
    if (files.size() <= maxFiles)
        return;
    // A date that cannot be read is invalid and so sorts first, as the oldest.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    for (qsizetype i = 0; i < files.size() - maxFiles; ++i)
        QFile::remove(files.at(i).filePath());
}

} // namespace Tavelin
