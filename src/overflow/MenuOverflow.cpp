#include "overflow/MenuOverflow.h"

namespace Tavelin {

MenuOverflow::MenuOverflow(const PlatformContext &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
}

void MenuOverflow::prepare()
{
}

void MenuOverflow::shutdown()
{
}

void MenuOverflow::refresh()
{
}

void MenuOverflow::updateHidden()
{
}

void MenuOverflow::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

} // namespace Tavelin
