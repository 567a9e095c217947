#pragma once

#include "platform/InstalledApplications.h"
#include "platform/linux/DesktopEntryFile.h"

#include <QStringList>

namespace Tavelin {

// Display names and icon names from desktop entries: the Name key (localized first) and the
// Icon key of [Desktop Entry] in applications/<id>.desktop under each data folder. No other keys.
class DesktopEntryNames final : public InstalledApplications
{
public:
    // dataFolders: searched in order; empty means $XDG_DATA_HOME then $XDG_DATA_DIRS.
    // locale: "de_DE" and the like; empty means the system's.
    explicit DesktopEntryNames(const QStringList &dataFolders = {}, const QString &locale = {});

    std::optional<QString> displayName(const QString &applicationId) const override;
    std::optional<QString> iconName(const QString &applicationId) const override;

    // The Name of a desktop entry's text, for the locale given.
    static std::optional<QString> nameIn(const QByteArray &desktopEntry, const QString &locale);
    static std::optional<QString> nameIn(const DesktopEntryFile &desktopEntry, const QString &locale);

private:
    std::optional<DesktopEntryFile> entry(const QString &applicationId) const;

    QStringList m_dataFolders;
    QString m_locale;
};

} // namespace Tavelin
