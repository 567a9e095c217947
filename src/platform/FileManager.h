#pragma once

#include <QUrl>

namespace Tavelin {

// The desktop's file manager: shows a file or folder selected in its folder. Asks and returns
// at once; the file manager opens when it is ready.
class FileManager
{
public:
    virtual ~FileManager() = default;
    virtual void reveal(const QUrl &file) = 0;
};

} // namespace Tavelin
