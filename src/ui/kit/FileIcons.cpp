/*
 * Picks icon-theme names and a fallback symbol for a local file by the MIME type its name matches,
 * never by its contents.
 */
#include "ui/kit/FileIcons.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace Tavelin {

FileIcons::Look FileIcons::forFile(const QUrl &file)
{
    // Built once and reused by every call.
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(QFileInfo(file.toLocalFile()), QMimeDatabase::MatchExtension);
    const bool folder = type.name() == QLatin1String("inode/directory");
    Look look;
    // The type's own icon, then its generic one, skipping empty and repeated names.
    for (const QString &name : {type.iconName(), type.genericIconName()}) {
        if (!name.isEmpty() && !look.themeNames.contains(name))
            look.themeNames.append(name);
    }
    const QString generic = folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic");
    if (!look.themeNames.contains(generic))
        look.themeNames.append(generic);
    // Anything that is not a folder gets the document symbol.
    look.symbol = folder ? QStringLiteral("folder") : QStringLiteral("doc");
    return look;
}

} // namespace Tavelin
