#pragma once

#include "platform/UrlOpener.h"

namespace Tavelin {

// Opens URLs with the desktop's registered application (xdg-open).
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};

} // namespace Tavelin
