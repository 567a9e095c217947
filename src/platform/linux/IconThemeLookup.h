#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Tavelin {

// Finds the file of a named icon as the freedesktop icon theme specification describes: in
// the chosen theme, then the themes it inherits, then hicolor, then Adwaita, then the unthemed
// folders; within a theme, a directory made for the size asked for, else the one closest to it.
// It only reads the file system, so it may run on any thread; the theme indexes it has read are
// kept.
class IconThemeLookup
{
public:
    static constexpr int MaximumInheritanceDepth = 16;

    // `baseFolders` hold the themes, searched in order; `fallbackFolders` hold unthemed icons.
    // Empty lists mean the standard places: ~/.icons and "icons" in each data folder, and
    // "pixmaps" in each data folder.
    explicit IconThemeLookup(const QString &themeName, const QStringList &baseFolders = {},
                             const QStringList &fallbackFolders = {});
    ~IconThemeLookup();

    // The file of `icon` for `size` pixels: `icon` is a theme name ("org.gnome.Nautilus") or an
    // absolute path. Nothing when no such icon exists or the name is not a plain file name.
    std::optional<QString> find(const QString &icon, int size) const;

private:
    struct Directory;
    struct Theme;

    std::shared_ptr<const Theme> theme(const QString &name) const;
    std::shared_ptr<const Theme> loadTheme(const QString &name) const;
    std::optional<QString> findInTheme(const QString &name, const QString &icon, int size, QStringList &visited) const;
    std::optional<QString> fileIn(const QString &folder, const QString &icon) const;

    QString m_themeName;
    QStringList m_baseFolders;
    QStringList m_fallbackFolders;
    mutable QMutex m_mutex;
    mutable QHash<QString, std::shared_ptr<const Theme>> m_themes;
};

} // namespace Tavelin
