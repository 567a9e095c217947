#pragma once

#include <QUrl>

namespace Tavelin {

// Opens a URL with the application registered for it; true when the desktop accepted it.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

} // namespace Tavelin
