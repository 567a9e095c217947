#include "platform/linux/DesktopEntryNames.h"

#include <QFile>
#include <QLocale>
#include <QStandardPaths>

namespace Tavelin {

namespace {

// Application ids come from other programs; only a plain file name may reach the path.
bool isPlainId(const QString &id)
{
    return !id.isEmpty() && !id.startsWith(QLatin1Char('.')) && !id.contains(QLatin1Char('/'))
           && !id.contains(QChar(0));
}

QString unescaped(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': text.append(QLatin1Char(' ')); break;
        case 'n': text.append(QLatin1Char('\n')); break;
        case 't': text.append(QLatin1Char('\t')); break;
        case 'r': text.append(QLatin1Char('\r')); break;
        default: text.append(next); break;
        }
    }
    return text;
}

// Name[lang_COUNTRY], Name[lang], Name: the lookup order for a locale such as "de_DE".
QStringList nameKeys(const QString &locale)
{
    QStringList keys;
    const QString base = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (!base.isEmpty())
        keys.append(QStringLiteral("Name[%1]").arg(base));
    const QString language = base.section(QLatin1Char('_'), 0, 0);
    if (!language.isEmpty() && language != base)
        keys.append(QStringLiteral("Name[%1]").arg(language));
    keys.append(QStringLiteral("Name"));
    return keys;
}

} // namespace

DesktopEntryNames::DesktopEntryNames(const QStringList &dataFolders, const QString &locale)
    : m_dataFolders(dataFolders.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
                                          : dataFolders)
    , m_locale(locale.isEmpty() ? QLocale::system().name() : locale)
{
}

std::optional<QString> DesktopEntryNames::displayName(const QString &applicationId) const
{
    if (!isPlainId(applicationId))
        return std::nullopt;
    for (const QString &folder : m_dataFolders) {
        QFile file(folder + QLatin1String("/applications/") + applicationId + QLatin1String(".desktop"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The first entry found is the installed application, whether or not it has a name.
        return nameIn(file.read(1 << 20), m_locale);
    }
    return std::nullopt;
}

std::optional<QString> DesktopEntryNames::nameIn(const QByteArray &desktopEntry, const QString &locale)
{
    QHash<QString, QString> values;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : desktopEntry.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || line.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    for (const QString &key : nameKeys(locale)) {
        const QString name = values.value(key);
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

} // namespace Tavelin
