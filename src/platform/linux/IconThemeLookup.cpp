/*
 * Resolves an icon name and a pixel size to a file. find takes absolute paths as they are; other
 * names are cleaned first. It then tries the chosen theme, hicolor and Adwaita through
 * findInTheme, which follows parents depth-first with one shared visited list, and finally the
 * unthemed folders. loadTheme parses a theme's index into Directory records that keep only folders
 * that exist. theme caches these records under a mutex, so every thread using one lookup shares
 * them.
 */
#include "platform/linux/IconThemeLookup.h"

#include "platform/linux/DesktopEntryFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <limits>

namespace Tavelin {

namespace {

const QString ThemeGroup = QStringLiteral("Icon Theme");
const QString FallbackTheme = QStringLiteral("hicolor");
// Installed with the app and rich in generic icons (file types, places), it stands in for what
// the desktop's theme and hicolor lack, as it does for Qt's own loader.
const QString StandInTheme = QStringLiteral("Adwaita");
// Tried in this order in each folder, so a PNG beats an SVG of the same name.
const QStringList Extensions = {QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")};

QStringList standardBaseFolders()
{
    // ~/.icons comes ahead of the data folders, so themes there win over system copies.
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
    const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : data)
        folders.append(folder + QStringLiteral("/icons"));
    return folders;
}

QStringList standardFallbackFolders()
{
    QStringList folders;
    const QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &folder : data)
        folders.append(folder + QStringLiteral("/pixmaps"));
    return folders;
}

// Names come from other programs' desktop entries: only a plain file name may reach a path.
// Some desktop entries give the icon with its extension; the theme knows it without.
std::optional<QString> plainName(const QString &icon)
{
    // Strips at most one known extension, ignoring case: "firefox.PNG" becomes "firefox". A name
    // that is then empty, starts with a dot or holds a slash or NUL is refused, so ".png" and
    // "../x" give nullopt.
    QString name = icon;
    for (const QString &extension : Extensions) {
        if (name.endsWith(extension, Qt::CaseInsensitive)) {
            name.chop(extension.size());
            break;
        }
    }
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return std::nullopt;
    return name;
}

int number(const DesktopEntryFile &index, const QString &group, const QString &key, int fallback)
{
    bool ok = false;
    // A missing or non-numeric value such as "48px" gives the fallback.
    const int value = index.value(group, key).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

struct IconThemeLookup::Directory
{
    enum class Type { Fixed, Scalable, Threshold };

    QStringList paths; // the directory under every base folder that has it
    // Threshold stays when the index gives no Type or an unknown one.
    Type type = Type::Threshold;
    int size = 0;
    int scale = 1;
    int minimum = 0;
    int maximum = 0;
    int threshold = 2;

    // Only unscaled directories match exactly; a Threshold directory of size 48 with threshold 2
    // accepts 46 to 50.
    bool matches(int wanted) const
    {
        if (scale != 1)
            return false;
        switch (type) {
        case Type::Fixed: return size == wanted;
        case Type::Scalable: return minimum <= wanted && wanted <= maximum;
        case Type::Threshold: return size - threshold <= wanted && wanted <= size + threshold;
        }
        return false;
    }

    // Pixels between the wanted size and the directory's scaled range, 0 inside it. Scalable 16 to
    // 32 at scale 2 covers 32 to 64, so 80 is 16 away.
    int distance(int wanted) const
    {
        switch (type) {
        case Type::Fixed:
            return std::abs(size * scale - wanted);
        case Type::Scalable:
            if (wanted < minimum * scale)
                return minimum * scale - wanted;
            return wanted > maximum * scale ? wanted - maximum * scale : 0;
        case Type::Threshold:
            if (wanted < (size - threshold) * scale)
                return (size - threshold) * scale - wanted;
            return wanted > (size + threshold) * scale ? wanted - (size + threshold) * scale : 0;
        }
        return std::numeric_limits<int>::max();
    }
};

struct IconThemeLookup::Theme
{
    QStringList parents;
    QList<Directory> directories;
};

IconThemeLookup::IconThemeLookup(const QString &themeName, const QStringList &baseFolders,
                                 const QStringList &fallbackFolders)
    : m_themeName(themeName.isEmpty() ? FallbackTheme : themeName)
    , m_baseFolders(baseFolders.isEmpty() ? standardBaseFolders() : baseFolders)
    , m_fallbackFolders(fallbackFolders.isEmpty() ? standardFallbackFolders() : fallbackFolders)
{
}

IconThemeLookup::~IconThemeLookup() = default;

std::optional<QString> IconThemeLookup::find(const QString &icon, int size) const
{
    // Absolute paths skip themes and the name check; only an existing regular file is returned.
    if (QDir::isAbsolutePath(icon)) {
        const QFileInfo file(icon);
        return file.isFile() ? std::optional<QString>(file.absoluteFilePath()) : std::nullopt;
    }
    const std::optional<QString> name = plainName(icon);
    if (!name)
        return std::nullopt;
    // Shared across all three starts: a theme already searched, such as hicolor reached as a
    // parent, is not searched again, and the depth limit counts every theme visited from all
    // starts together.
    QStringList visited;
    for (const QString &start : {m_themeName, FallbackTheme, StandInTheme}) {
        if (const std::optional<QString> file = findInTheme(start, *name, size, visited))
            return file;
    }
    // Unthemed folders ignore size: the first file with the name and a known extension wins.
    for (const QString &folder : m_fallbackFolders) {
        if (const std::optional<QString> file = fileIn(folder, *name))
            return file;
    }
    return std::nullopt;
}

std::optional<QString> IconThemeLookup::findInTheme(const QString &name, const QString &icon, int size,
                                                    QStringList &visited) const
{
    // Inheritance loops and endless chains end here.
    if (visited.contains(name) || visited.size() >= MaximumInheritanceDepth)
        return std::nullopt;
    // Marked before loading, so a theme without an index is not tried twice either.
    visited.append(name);
    const std::shared_ptr<const Theme> found = theme(name);
    if (!found)
        return std::nullopt;

    // First pass: the first directory in index order that fits the size and holds the icon wins.
    for (const Directory &directory : found->directories) {
        if (!directory.matches(size))
            continue;
        for (const QString &path : directory.paths) {
            if (const std::optional<QString> file = fileIn(path, icon))
                return file;
        }
    }
    std::optional<QString> closest;
    int closestDistance = std::numeric_limits<int>::max();
    // Second pass: the smallest distance wins, and ties go to the earlier directory because equal
    // distances are skipped.
    for (const Directory &directory : found->directories) {
        const int distance = directory.distance(size);
        if (distance >= closestDistance)
            continue;
        for (const QString &path : directory.paths) {
            if (const std::optional<QString> file = fileIn(path, icon)) {
                closest = file;
                closestDistance = distance;
                break;
            }
        }
    }
    if (closest)
        return closest;

    // Parents are tried only when this theme has the icon at no size at all.
    for (const QString &parent : found->parents) {
        if (const std::optional<QString> file = findInTheme(parent, icon, size, visited))
            return file;
    }
    return std::nullopt;
}

std::optional<QString> IconThemeLookup::fileIn(const QString &folder, const QString &icon) const
{
    for (const QString &extension : Extensions) {
        const QString path = folder + QLatin1Char('/') + icon + extension;
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::shared_ptr<const IconThemeLookup::Theme> IconThemeLookup::theme(const QString &name) const
{
    {
        QMutexLocker lock(&m_mutex);
        // A stored nullptr for a theme without an index is returned as well, so its index is
        // looked for once per lookup object.
        const auto kept = m_themes.constFind(name);
        if (kept != m_themes.cend())
            return kept.value();
    }
    // Read outside the lock; two threads reading the same index at once keep the same result.
    std::shared_ptr<const Theme> loaded = loadTheme(name);
    QMutexLocker lock(&m_mutex);
    m_themes.insert(name, loaded);
    return loaded;
}

std::shared_ptr<const IconThemeLookup::Theme> IconThemeLookup::loadTheme(const QString &name) const
{
    // Theme names also come from other themes' Inherits lists, so they pass the same plain-name
    // check as icons.
    if (!plainName(name))
        return nullptr;
    std::optional<DesktopEntryFile> index;
    // The first base folder whose index.theme can be read and has an [Icon Theme] group supplies
    // the index; a file lacking that group is passed over.
    for (const QString &base : m_baseFolders) {
        index = DesktopEntryFile::read(base + QLatin1Char('/') + name + QStringLiteral("/index.theme"));
        if (index && index->hasGroup(ThemeGroup))
            break;
        index.reset();
    }
    if (!index)
        return nullptr;

    auto theme = std::make_shared<Theme>();
    theme->parents = index->list(ThemeGroup, QStringLiteral("Inherits"), QLatin1Char(','));
    // Scaled directories join the plain ones; each still needs its own group in the index.
    const QStringList subdirectories = index->list(ThemeGroup, QStringLiteral("Directories"), QLatin1Char(','))
        + index->list(ThemeGroup, QStringLiteral("ScaledDirectories"), QLatin1Char(','));
    for (const QString &subdirectory : subdirectories) {
        // A name with ".." is skipped so no path leaves the theme folder, as is any name the index
        // gives no group.
        if (subdirectory.contains(QStringLiteral("..")) || !index->hasGroup(subdirectory))
            continue;
        Directory directory;
        // Only the places that exist: a lookup then looks at a few folders, not hundreds.
        for (const QString &base : m_baseFolders) {
            // Every base folder holding the subdirectory adds a path, e.g. both ~/.icons/T/48x48
            // and /usr/share/icons/T/48x48.
            const QString path = base + QLatin1Char('/') + name + QLatin1Char('/') + subdirectory;
            if (QFileInfo(path).isDir())
                directory.paths.append(path);
        }
        if (directory.paths.isEmpty())
            continue;
        // MinSize and MaxSize default to Size, so a Scalable directory without them covers Size
        // alone; a Scale below 1 becomes 1.
        directory.size = number(*index, subdirectory, QStringLiteral("Size"), 0);
        directory.scale = std::max(1, number(*index, subdirectory, QStringLiteral("Scale"), 1));
        directory.minimum = number(*index, subdirectory, QStringLiteral("MinSize"), directory.size);
        directory.maximum = number(*index, subdirectory, QStringLiteral("MaxSize"), directory.size);
        directory.threshold = number(*index, subdirectory, QStringLiteral("Threshold"), 2);
        const QString type = index->value(subdirectory, QStringLiteral("Type"));
        if (type == QLatin1String("Fixed"))
            directory.type = Directory::Type::Fixed;
        else if (type == QLatin1String("Scalable"))
            directory.type = Directory::Type::Scalable;
        theme->directories.append(directory);
    }
    return theme;
}

} // namespace Tavelin
