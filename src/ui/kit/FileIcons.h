#pragma once

#include <QIcon>
#include <QUrl>

namespace Tavelin {

// The icon the desktop shows for a file or folder, from the icon theme by the item's type.
// The type is told by the name (and by the item being a folder or a special file), never by
// reading the file, so a slow disk or a pipe cannot hold the card up; an item that is gone
// still gets the icon its name suggests.
class FileIcons
{
public:
    static QIcon forFile(const QUrl &file);
};

} // namespace Tavelin
