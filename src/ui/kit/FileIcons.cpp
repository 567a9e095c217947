#include "ui/kit/FileIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace Tavelin {

namespace {

// Icon themes name generic icons alike; Adwaita, which the app installs, has them all and
// stands in where the desktop's own theme lacks one.
const QString FallbackTheme = QStringLiteral("Adwaita");

// Where icon themes live by the XDG base directories, for Qt platforms that do not say
// (offscreen, or xcb outside a desktop session).
QStringList xdgIconFolders()
{
    QStringList folders = {QDir::homePath() + QStringLiteral("/.icons")};
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders.append(dataHome + QStringLiteral("/icons"));
    const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &folder : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(folder + QStringLiteral("/icons"));
    return folders;
}

void prepareThemes()
{
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &folder : xdgIconFolders()) {
            if (!paths.contains(folder))
                paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(FallbackTheme);
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(FallbackTheme);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QIcon FileIcons::forFile(const QUrl &file)
{
    prepareThemes();
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(QFileInfo(file.toLocalFile()), QMimeDatabase::MatchExtension);
    const bool folder = type.name() == QLatin1String("inode/directory");
    const QIcon generic = QIcon::fromTheme(folder ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
}

} // namespace Tavelin
