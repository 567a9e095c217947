#pragma once

#include "platform/InstalledApplications.h"

#include <QStringList>

namespace Tavelin {

// Display names from desktop entries: the Name key of [Desktop Entry] in
// applications/<id>.desktop under each data folder, localized first. No other keys.
class DesktopEntryNames final : public InstalledApplications
{
public:
    // dataFolders: searched in order; empty means $XDG_DATA_HOME then $XDG_DATA_DIRS.
    // locale: "de_DE" and the like; empty means the system's.
    explicit DesktopEntryNames(const QStringList &dataFolders = {}, const QString &locale = {});

    std::optional<QString> displayName(const QString &applicationId) const override;

    // The Name of a desktop entry's text, for the locale given.
    static std::optional<QString> nameIn(const QByteArray &desktopEntry, const QString &locale);

private:
    QStringList m_dataFolders;
    QString m_locale;
};

} // namespace Tavelin
