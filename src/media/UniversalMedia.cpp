#include "media/UniversalMedia.h"

#include "platform/Preferences.h"

namespace Tavelin {

namespace {
const QString OnlineArtworkKey = QStringLiteral("onlineArtworkEnabled");
}

UniversalMedia::UniversalMedia(const PlatformContext &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
    if (m_platform.preferences)
        m_onlineArtworkEnabled = m_platform.preferences->boolean(OnlineArtworkKey).value_or(true);
}

UniversalMedia::~UniversalMedia() = default;

void UniversalMedia::setSnapshot(const std::optional<MediaSnapshot> &snapshot)
{
    if (m_snapshot == snapshot)
        return;
    m_snapshot = snapshot;
    Q_EMIT snapshotChanged();
}

void UniversalMedia::setOnlineArtworkEnabled(bool enabled)
{
    if (m_platform.preferences)
        m_platform.preferences->setBoolean(OnlineArtworkKey, enabled);
    if (m_onlineArtworkEnabled == enabled)
        return;
    m_onlineArtworkEnabled = enabled;
    Q_EMIT onlineArtworkEnabledChanged();
}

QString UniversalMedia::sourceName() const
{
    return QStringLiteral("Media");
}

void UniversalMedia::start()
{
}

void UniversalMedia::stop()
{
}

void UniversalMedia::send(int command)
{
    Q_UNUSED(command)
}

} // namespace Tavelin
