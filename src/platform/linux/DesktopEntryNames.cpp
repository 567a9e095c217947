/*
 * Finds an application's desktop entry by id and reads its name and icon from the [Desktop Entry]
 * group. entry checks the id, then tries applications/<id>.desktop under each data folder in order
 * and parses the first one that can be read. displayName and iconName share that lookup. nameIn
 * tries the locale's Name keys from the most specific to plain Name.
 */
#include "platform/linux/DesktopEntryNames.h"

#include <QLocale>
#include <QStandardPaths>

namespace Tavelin {

namespace {

const QString MainGroup = QStringLiteral("Desktop Entry");

// Application ids come from other programs; only a plain file name may reach the path.
bool isPlainId(const QString &id)
{
    // Refusing a leading dot and any slash keeps ids such as "../x" or "a/b" inside the
    // applications folder; a NUL character is refused too.
    return !id.isEmpty() && !id.startsWith(QLatin1Char('.')) && !id.contains(QLatin1Char('/'))
           && !id.contains(QChar(0));
}

// Name[lang_COUNTRY], Name[lang], Name: the lookup order for a locale such as "de_DE".
QStringList nameKeys(const QString &locale)
{
    QStringList keys;
    // The encoding and modifier are dropped: "de_DE.UTF-8@euro" becomes "de_DE", which gives
    // Name[de_DE], Name[de], Name.
    const QString base = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (!base.isEmpty())
        keys.append(QStringLiteral("Name[%1]").arg(base));
    const QString language = base.section(QLatin1Char('_'), 0, 0);
    // A locale without a country, such as "fr", gives Name[fr] and Name only, with no duplicate
    // key.
    if (!language.isEmpty() && language != base)
        keys.append(QStringLiteral("Name[%1]").arg(language));
    keys.append(QStringLiteral("Name"));
    return keys;
}

} // namespace

// Defaults are resolved once here; later changes to the data paths or system locale are not seen.
DesktopEntryNames::DesktopEntryNames(const QStringList &dataFolders, const QString &locale)
    : m_dataFolders(dataFolders.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
                                          : dataFolders)
    , m_locale(locale.isEmpty() ? QLocale::system().name() : locale)
{
}

std::optional<DesktopEntryFile> DesktopEntryNames::entry(const QString &applicationId) const
{
    if (!isPlainId(applicationId))
        return std::nullopt;
    for (const QString &folder : m_dataFolders) {
        // The first entry found is the installed application, whatever keys it has.
        std::optional<DesktopEntryFile> entry =
            DesktopEntryFile::read(folder + QLatin1String("/applications/") + applicationId + QLatin1String(".desktop"));
        if (entry)
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> DesktopEntryNames::displayName(const QString &applicationId) const
{
    const std::optional<DesktopEntryFile> found = entry(applicationId);
    return found ? nameIn(*found, m_locale) : std::nullopt;
}

std::optional<QString> DesktopEntryNames::nameIn(const QByteArray &desktopEntry, const QString &locale)
{
    return nameIn(DesktopEntryFile::parse(desktopEntry), locale);
}

std::optional<QString> DesktopEntryNames::nameIn(const DesktopEntryFile &entry, const QString &locale)
{
    for (const QString &key : nameKeys(locale)) {
        // An empty value counts as absent, so an empty localized name falls through to the next
        // key.
        const QString name = entry.value(MainGroup, key);
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

std::optional<QString> DesktopEntryNames::iconName(const QString &applicationId) const
{
    const std::optional<DesktopEntryFile> found = entry(applicationId);
    // An Icon key that is present but empty gives nullopt, just as a missing entry does.
    const QString icon = found ? found->value(MainGroup, QStringLiteral("Icon")) : QString();
    return icon.isEmpty() ? std::nullopt : std::optional<QString>(icon);
}

} // namespace Tavelin
