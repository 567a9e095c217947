#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace Tavelin {

// The icon the desktop shows for a file or folder, by the item's type. The type is told by the
// name (and by the item being a folder or a special file), never by reading the file, so a slow
// disk or a pipe cannot hold the card up; an item that is gone still gets the icon its name
// suggests.
class FileIcons
{
public:
    struct Look
    {
        // Names in the icon theme, most fitting first: the type's own, the type's generic one,
        // then the generic file or folder.
        QStringList themeNames;
        // The card's own symbol for the item, shown while the theme's icon is read or where the
        // theme has none.
        QString symbol;

        bool operator==(const Look &) const = default;
    };

    static Look forFile(const QUrl &file);
};

} // namespace Tavelin
