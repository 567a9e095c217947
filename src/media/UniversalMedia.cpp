#include "media/UniversalMedia.h"

#include "media/AdapterCommands.h"
#include "media/AdapterStream.h"
#include "media/ArtworkBinding.h"
#include "media/BrowserBridge.h"
#include "media/RepositoryArtworkLookup.h"
#include "media/SourceSelection.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

namespace Tavelin {

namespace {
const QString OnlineArtworkKey = QStringLiteral("onlineArtworkEnabled");
}

UniversalMedia::UniversalMedia(const PlatformContext &platform, QObject *parent)
    : UniversalMedia(platform,
                     RepositoryArtworkLookup::createDefault(platform.clock ? *platform.clock : SystemClock::instance()),
                     parent)
{
}

UniversalMedia::UniversalMedia(const PlatformContext &platform, std::shared_ptr<ArtworkLookup> artworkLookup,
                               QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_adapter(platform.resourceDirectory)
    , m_stream(new AdapterStream(this))
    , m_commands(new AdapterCommands(this))
    , m_bridge(new BrowserBridge(clock(), platform.runningApplications, browserRecordPath(), this))
    , m_artwork(new ArtworkBinding(clock(), std::move(artworkLookup), this))
{
    if (m_platform.preferences)
        m_onlineArtworkEnabled = m_platform.preferences->boolean(OnlineArtworkKey).value_or(true);

    connect(m_stream, &AdapterStream::started, this, [this] {
        setConnected(true);
        setError(std::nullopt);
    });
    connect(m_stream, &AdapterStream::launchFailed, this, [this](const QString &description) {
        setError(description);
    });
    connect(m_stream, &AdapterStream::lineRead, this, &UniversalMedia::readStreamLine);
    connect(m_stream, &AdapterStream::ended, this, &UniversalMedia::streamEnded);
    connect(m_commands, &AdapterCommands::refused, this, [this] { setError(commandRefusedMessage()); });
    connect(m_commands, &AdapterCommands::launchFailed, this, [this](const QString &description) {
        setError(description);
    });
    connect(m_bridge, &BrowserBridge::recordRead, this, &UniversalMedia::selectSource);
    connect(m_artwork, &ArtworkBinding::artworkChanged, this, &UniversalMedia::artworkChanged);
    connect(m_artwork, &ArtworkBinding::findingChanged, this, &UniversalMedia::findingArtworkChanged);
}

UniversalMedia::~UniversalMedia() = default;

QString UniversalMedia::missingAdapterMessage()
{
    return QStringLiteral("Media helper is missing. Rebuild the app bundle.");
}

QString UniversalMedia::connectionStoppedMessage()
{
    return QStringLiteral("System media connection stopped. Reconnect to try again.");
}

QString UniversalMedia::commandRefusedMessage()
{
    return QStringLiteral("This player did not accept the command.");
}

QString UniversalMedia::browserRecordPath()
{
    return BrowserMediaRecord::defaultFilePath();
}

Clock &UniversalMedia::clock() const
{
    return m_platform.clock ? *m_platform.clock : SystemClock::instance();
}

void UniversalMedia::setSnapshot(const std::optional<MediaSnapshot> &snapshot)
{
    // Assigned on every selection: observers hear of every line and every record read.
    m_snapshot = snapshot;
    Q_EMIT snapshotChanged();
}

std::optional<QByteArray> UniversalMedia::artworkData() const
{
    return m_artwork->data();
}

QImage UniversalMedia::artworkImage() const
{
    return m_artwork->image();
}

std::optional<QUrl> UniversalMedia::artworkAlbumURL() const
{
    return m_artwork->albumURL();
}

std::optional<QString> UniversalMedia::artworkProvider() const
{
    return m_artwork->provider();
}

bool UniversalMedia::findingArtwork() const
{
    return m_artwork->finding();
}

void UniversalMedia::setOnlineArtworkEnabled(bool enabled)
{
    if (m_platform.preferences)
        m_platform.preferences->setBoolean(OnlineArtworkKey, enabled);
    if (m_onlineArtworkEnabled == enabled)
        return;
    m_onlineArtworkEnabled = enabled;
    Q_EMIT onlineArtworkEnabledChanged();
    m_artwork->forgetTrack();
    updateArtwork();
}

QString UniversalMedia::sourceName() const
{
    return SourceSelection::sourceName(m_snapshot, m_platform.installedApplications);
}

void UniversalMedia::start()
{
    if (m_stream->isRunning())
        return;
    // The browser is followed whether or not the adapter can run.
    m_bridge->start();
    if (!m_adapter.isInstalled()) {
        setError(missingAdapterMessage());
        return;
    }
    m_stream->start(AdapterLocation::interpreter(),
                    m_adapter.arguments({QStringLiteral("stream"), QStringLiteral("--no-diff"),
                                         QStringLiteral("--debounce=150")}));
}

void UniversalMedia::stop()
{
    m_artwork->clear();
    m_bridge->stop();
    m_systemSnapshot.reset();
    setSnapshot(std::nullopt);
    m_stream->stop();
    m_commands->terminateAll();
    setConnected(false);
}

void UniversalMedia::send(int command)
{
    if (m_snapshot && m_snapshot->bundle == BrowserMediaRecord::bundleIdentifier()) {
        if (const std::optional<BrowserMediaRecord> record = m_bridge->record()) {
            BrowserBridge::postCommand(record->pid, command);
            return;
        }
    }
    if (!m_connected || !m_snapshot)
        return;
    m_commands->send(AdapterLocation::interpreter(),
                     m_adapter.arguments({QStringLiteral("send"), QString::number(command)}));
}

void UniversalMedia::showPreview(const Preview &preview)
{
    setSnapshot(preview.snapshot);
    m_artwork->show(preview.artworkData, preview.artworkAlbumURL, preview.artworkProvider, preview.findingArtwork);
    setConnected(preview.connected);
    setError(preview.error);
}

qsizetype UniversalMedia::runningCommandCount() const
{
    return m_commands->runningCount();
}

bool UniversalMedia::readingBrowserRecord() const
{
    return m_bridge->isReading();
}

void UniversalMedia::readStreamLine(const QByteArray &line)
{
    // A line that yields nothing clears the system state: that is how playback ends.
    m_systemSnapshot = MediaSnapshot::parse(line, clock().now());
    selectSource();
    Q_EMIT systemReported();
}

void UniversalMedia::streamEnded()
{
    // The last track stays on screen; reconnecting is the user's choice.
    setConnected(false);
    setError(connectionStoppedMessage());
}

void UniversalMedia::selectSource()
{
    setSnapshot(SourceSelection::choose(m_systemSnapshot, m_bridge->record()));
    updateArtwork();
}

void UniversalMedia::updateArtwork()
{
    m_artwork->update(m_snapshot, m_onlineArtworkEnabled);
}

void UniversalMedia::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void UniversalMedia::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    Q_EMIT connectedChanged();
}

} // namespace Tavelin
