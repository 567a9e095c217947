/*
 * Turns a process id into an icon. The candidate names are the running application id, then the
 * executable's file name. The first one the installed applications know picks the icon name, which
 * the theme lookup resolves to a file at the wanted size. decode then reads that file within the
 * byte and side limits, sanitizes it and fits it to a square. themeIcon skips the process step and
 * tries plain theme names directly.
 */
#include "platform/linux/DesktopApplicationIcons.h"

#include "platform/InstalledApplications.h"
#include "platform/RunningApplications.h"

#include "platform/BoundedFile.h"
#include "platform/SelfContainedSvg.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace Tavelin {

DesktopApplicationIcons::DesktopApplicationIcons(const RunningApplications *running,
                                                 const InstalledApplications *installed, const QString &themeName,
                                                 const QString &procRoot, const QStringList &iconFolders,
                                                 const QStringList &fallbackFolders)
    : m_running(running)
    , m_installed(installed)
    , m_lookup(themeName, iconFolders, fallbackFolders)
    , m_procRoot(procRoot)
{
}

QImage DesktopApplicationIcons::icon(qint64 processId, int pixelSize) const
{
    // A non-positive id or size, or no installed-application list, gives a null image.
    if (processId <= 0 || pixelSize <= 0 || !m_installed)
        return {};
    for (const QString &application : candidates(processId)) {
        const std::optional<QString> name = m_installed->iconName(application);
        if (!name)
            continue;
        // The first entry found speaks for the application, even when its icon is missing.
        const std::optional<QString> file = m_lookup.find(*name, pixelSize);
        return file ? decode(*file, pixelSize) : QImage();
    }
    return {};
}

QImage DesktopApplicationIcons::themeIcon(const QStringList &names, int pixelSize) const
{
    if (pixelSize <= 0)
        return {};
    for (const QString &name : names) {
        if (QDir::isAbsolutePath(name))
            continue;
        // Each pass cuts at the last dash. When none is left, lastIndexOf gives -1, max turns it
        // into 0, the name empties and the loop ends: "text-x-python", "text-x", "text", done.
        for (QString candidate = name; !candidate.isEmpty();
             candidate.truncate(std::max<qsizetype>(0, candidate.lastIndexOf(QLatin1Char('-'))))) {
            if (const std::optional<QString> file = m_lookup.find(candidate, pixelSize))
                return decode(*file, pixelSize, Smaller::AsItIs);
        }
    }
    return {};
}

QStringList DesktopApplicationIcons::candidates(qint64 processId) const
{
    QStringList names;
    if (m_running) {
        if (const std::optional<QString> id = m_running->applicationId(processId))
            names.append(*id);
    }
    // Applications started from a terminal or by the session have no id; many are installed
    // under the name of their executable.
    const QString executable =
        QFileInfo(QFileInfo(m_procRoot + QLatin1Char('/') + QString::number(processId) + QStringLiteral("/exe"))
                      .symLinkTarget())
            .fileName();
    // Skipped when the application id already equals the executable name, so no entry is looked up
    // twice.
    if (!executable.isEmpty() && !names.contains(executable))
        names.append(executable);
    return names;
}

QImage DesktopApplicationIcons::decode(const QString &file, int pixelSize, Smaller smaller)
{
    if (pixelSize <= 0)
        return {};
    // Opened without blocking and checked once open; a drawing keeps nothing it refers to
    // outside itself, which Qt's reader would otherwise open as it draws.
    const BoundedFile::Result read = BoundedFile::read(file, MaximumBytes);
    const QByteArray *bytes = std::get_if<QByteArray>(&read);
    // A failed read or a rejected drawing both end here with a null image.
    const std::optional<QByteArray> safe = bytes ? SelfContainedSvg::sanitized(*bytes) : std::nullopt;
    if (!safe)
        return {};
    QBuffer buffer;
    buffer.setData(*safe);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize natural = reader.size();
    // The header's size is checked before decoding. An unknown size passes here and is checked on
    // the decoded image below.
    if (natural.isValid() && (natural.width() > MaximumSide || natural.height() > MaximumSide))
        return {};
    const bool drawing = reader.format() == "svg";
    // For example, a 16×16 bitmap asked for at 32 stays 16×16 with AsItIs, but becomes 32×32 with
    // Enlarged. An unknown natural size is fitted to the full square.
    const bool keep = smaller == Smaller::AsItIs && !drawing && natural.isValid() && natural.width() <= pixelSize
        && natural.height() <= pixelSize;
    // Proportions are kept: a 64×32 image at 48 becomes 48×24.
    const QSize fitted = keep ? natural
                              : (natural.isValid() ? natural : QSize(pixelSize, pixelSize))
                                    .scaled(pixelSize, pixelSize, Qt::KeepAspectRatio);
    // Drawings (SVG) are drawn at the size wanted instead of being scaled afterwards.
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(fitted);
    QImage image = reader.read();
    if (image.isNull() || image.width() > MaximumSide || image.height() > MaximumSide)
        return {};
    // Formats that cannot scale while reading come back at their natural size and are scaled here.
    if (image.size() != fitted)
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace Tavelin
