/*
 * Runs the media service. An adapter stream delivers system now-playing lines and a browser bridge
 * delivers the companion browser's record; each arrival goes through selectSource, which picks one
 * snapshot with SourceSelection and hands it to the artwork binding. Commands go out through
 * adapter command processes, or, for browser media, straight to the browser's process by its pid.
 * Volume, shuffle and loop each pass through a RequestedSetting, so the value asked for is shown
 * until the player reports back. Every path that can change them samples settings() first and
 * calls publishSettings afterwards, which emits only the signals whose value moved. Preview mode
 * replaces the shown state with given values and blocks commands.
 */
#include "media/UniversalMedia.h"

#include <QPointer>

#include "media/AdapterCommands.h"
#include "media/AdapterStream.h"
#include "media/ArtworkBinding.h"
#include "media/BrowserBridge.h"
#include "media/RepositoryArtworkLookup.h"
#include "media/SourceSelection.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace Tavelin {

namespace {
const QString OnlineArtworkKey = QStringLiteral("onlineArtworkEnabled");
// Volumes closer than this are the same to the ear and to the slider.
constexpr double VolumeTolerance = 0.005;

// Maps a loop status to the adapter's argument word; None leaves the switch and shares the final
// return.
QString loopArgument(LoopStatus status)
{
    switch (status) {
    case LoopStatus::Playlist:
        return QStringLiteral("playlist");
    case LoopStatus::Track:
        return QStringLiteral("track");
    case LoopStatus::None:
        break;
    }
    return QStringLiteral("none");
}
} // namespace

// Without a clock in the platform context, the system clock serves both the artwork lookup and
// clock().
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
    , m_volume(
          [this](const double &volume) {
              // Four decimal places round by at most 0.00005, far inside VolumeTolerance.
              requestSetting({QStringLiteral("send"), QStringLiteral("volume"), QString::number(volume, 'f', 4)},
                             [this](bool accepted) { m_volume.answered(accepted, reportedVolume()); });
          },
          [](const double &a, const double &b) { return std::abs(a - b) < VolumeTolerance; })
    , m_shuffle([this](const bool &shuffle) {
        requestSetting({QStringLiteral("send"), QStringLiteral("shuffle"), shuffle ? QStringLiteral("on") : QStringLiteral("off")},
                       [this](bool accepted) { m_shuffle.answered(accepted, reportedShuffle()); });
    })
    , m_loopStatus([this](const LoopStatus &status) {
        requestSetting({QStringLiteral("send"), QStringLiteral("loop"), loopArgument(status)},
                       [this](bool accepted) { m_loopStatus.answered(accepted, reportedLoopStatus()); });
    })
{
    // Online artwork is on unless a stored preference says otherwise; without preferences the
    // field keeps its initial value.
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
    // A refusal only sets the message; the shown snapshot stays as it is.
    connect(m_commands, &AdapterCommands::refused, this, [this] { setError(commandRefusedMessage()); });
    connect(m_commands, &AdapterCommands::launchFailed, this, [this](const QString &description) {
        setError(description);
    });
    // Each new browser record chooses the source again, using the latest system snapshot.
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
    // Every stream line and record read comes here; most repeat what is shown.
    if (snapshot == m_snapshot)
        return;
    const std::optional<MediaSnapshot> before = std::exchange(m_snapshot, snapshot);
    Q_EMIT snapshotChanged();
    // A track is identified by its title, artist, bundle and player; a change of position, artwork
    // or settings alone is not a new track.
    const auto track = [](const std::optional<MediaSnapshot> &shown) {
        return shown ? std::optional(std::tie(shown->title, shown->artist, shown->bundle, shown->playerId)) : std::nullopt;
    };
    if (track(before) != track(m_snapshot))
        Q_EMIT trackChanged();
    // Going from no snapshot to a paused one turns nullopt into false, so playingChanged is
    // emitted as well.
    const auto playing = [](const std::optional<MediaSnapshot> &shown) {
        return shown ? std::optional(shown->playing) : std::nullopt;
    };
    if (playing(before) != playing(m_snapshot))
        Q_EMIT playingChanged();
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
    // The preference is written even when the value is unchanged; only a real change makes the
    // artwork binding forget its track and look again.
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

QString UniversalMedia::playerName(const MediaPlayerEntry &player) const
{
    // A throwaway snapshot carries just the bundle, so a listed player is named by the same rules
    // as the shown source; an empty bundle gives the generic name.
    MediaSnapshot named;
    if (!player.bundle.isEmpty())
        named.bundle = player.bundle;
    return SourceSelection::sourceName(named, m_platform.installedApplications);
}

void UniversalMedia::start()
{
    if (m_stream->isRunning())
        return;
    // Starting ends any preview, so real state takes over again.
    m_showingPreview = false;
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
    // The system state is cleared before the snapshot, so a later selectSource cannot bring back
    // the old line.
    m_systemSnapshot.reset();
    setSnapshot(std::nullopt);
    m_stream->stop();
    m_commands->terminateAll();
    // Terminated requests never answer.
    m_volume.forget();
    m_shuffle.forget();
    m_loopStatus.forget();
    setConnected(false);
}

void UniversalMedia::send(int command)
{
    // A preview's buttons stand for no real player: pressing them must not reach the desktop's.
    if (m_showingPreview)
        return;
    // Browser media is controlled by posting to the process named in its record, even when the
    // adapter is not connected. Without a record, the command falls through to the adapter.
    if (m_snapshot && m_snapshot->bundle == BrowserMediaRecord::bundleIdentifier()) {
        if (const std::optional<BrowserMediaRecord> record = m_bridge->record()) {
            BrowserBridge::postCommand(record->pid, command);
            return;
        }
    }
    // With no connection or nothing shown, there is no player to address.
    if (!m_connected || !m_snapshot)
        return;
    m_commands->send(AdapterLocation::interpreter(),
                     m_adapter.arguments({QStringLiteral("send"), QString::number(command)}));
}

bool UniversalMedia::controlsSystemPlayer() const
{
    // Settings and seeking apply only to a player reached through the adapter; a snapshot without
    // a bundle counts as one.
    return m_connected && m_snapshot && m_snapshot->bundle != BrowserMediaRecord::bundleIdentifier();
}

void UniversalMedia::request(const QStringList &arguments, std::function<void(bool)> finished)
{
    // A preview refuses at once, so a caller waiting for an answer is not left waiting.
    if (m_showingPreview) {
        if (finished)
            finished(false);
        return;
    }
    m_commands->send(AdapterLocation::interpreter(), m_adapter.arguments(arguments), std::move(finished));
}

void UniversalMedia::seek(double seconds)
{
    if (!controlsSystemPlayer() || !m_snapshot->seekable() || !std::isfinite(seconds))
        return;
    // Example: seeking to 500 in a 240-second track sends 240.000. The track id, when known, lets
    // the player tie the position to its track.
    const double position = std::clamp(seconds, 0.0, m_snapshot->duration);
    QStringList arguments{QStringLiteral("send"), QStringLiteral("seek"), QString::number(position, 'f', 3)};
    if (!m_snapshot->trackId.isEmpty())
        arguments.append(m_snapshot->trackId);
    // QPointer guards against an answer that arrives after this object is gone.
    QPointer<UniversalMedia> alive(this);
    request(arguments, [alive](bool accepted) {
        if (alive)
            Q_EMIT alive->seekAnswered(accepted);
    });
}

UniversalMedia::Settings UniversalMedia::settings() const
{
    return {volume(), shuffle(), loopStatus()};
}

void UniversalMedia::publishSettings(const Settings &before)
{
    const Settings after = settings();
    if (after.volume != before.volume)
        Q_EMIT volumeChanged();
    if (after.shuffle != before.shuffle)
        Q_EMIT shuffleChanged();
    if (after.loopStatus != before.loopStatus)
        Q_EMIT loopStatusChanged();
}

void UniversalMedia::requestSetting(const QStringList &arguments, std::function<void(bool)> answered)
{
    QPointer<UniversalMedia> alive(this);
    request(arguments, [alive, answered = std::move(answered)](bool accepted) {
        if (!alive)
            return;
        // Settings are sampled around answered, so the signals reflect what the answer changed,
        // such as a refusal that drops the requested value back to the report.
        const Settings before = alive->settings();
        answered(accepted);
        alive->publishSettings(before);
    });
}

std::optional<double> UniversalMedia::reportedVolume() const
{
    return m_snapshot ? m_snapshot->volume : std::nullopt;
}

std::optional<bool> UniversalMedia::reportedShuffle() const
{
    return m_snapshot ? m_snapshot->shuffle : std::nullopt;
}

std::optional<LoopStatus> UniversalMedia::reportedLoopStatus() const
{
    return m_snapshot ? m_snapshot->loopStatus : std::nullopt;
}

std::optional<double> UniversalMedia::volume() const
{
    return m_volume.shown(reportedVolume());
}

std::optional<bool> UniversalMedia::shuffle() const
{
    return m_shuffle.shown(reportedShuffle());
}

std::optional<LoopStatus> UniversalMedia::loopStatus() const
{
    return m_loopStatus.shown(reportedLoopStatus());
}

void UniversalMedia::setVolume(double volume)
{
    // This applies only to a player that reports a volume. The target is clamped to 0…1, so a step
    // of 0.05 from 0.98 asks for 1.0.
    if (!controlsSystemPlayer() || !m_snapshot->volume || !std::isfinite(volume))
        return;
    const Settings before = settings();
    m_volume.request(std::clamp(volume, 0.0, 1.0));
    publishSettings(before);
}

void UniversalMedia::changeVolumeBy(double step)
{
    // Steps from the shown value, which is the pending request when one is on its way, so quick
    // steps add up.
    if (const std::optional<double> current = volume())
        setVolume(*current + step);
}

void UniversalMedia::setShuffle(bool shuffle)
{
    if (!controlsSystemPlayer() || !m_snapshot->shuffle)
        return;
    const Settings before = settings();
    m_shuffle.request(shuffle);
    publishSettings(before);
}

void UniversalMedia::setLoopStatus(LoopStatus status)
{
    if (!controlsSystemPlayer() || !m_snapshot->loopStatus)
        return;
    const Settings before = settings();
    m_loopStatus.request(status);
    publishSettings(before);
}

void UniversalMedia::choosePlayer(const QString &id)
{
    // Choosing goes to the adapter even while browser media is shown; no answer is awaited.
    if (m_connected && !id.isEmpty())
        request({QStringLiteral("choose"), id});
}

void UniversalMedia::showPreview(const Preview &preview)
{
    // The flag is set before the snapshot, so anything reacting to the new snapshot already finds
    // commands blocked.
    m_showingPreview = true;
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
    const Settings before = settings();
    // A line that yields nothing clears the system state: that is how playback ends.
    m_systemSnapshot = MediaSnapshot::parse(line, clock().now());
    // A report after the player answered shows its settings, whatever became of the requests.
    m_volume.reported();
    m_shuffle.reported();
    m_loopStatus.reported();
    // Selection runs after the settings reset, so publishSettings compares against the new
    // snapshot's own values.
    selectSource();
    publishSettings(before);
    Q_EMIT systemReported();
}

void UniversalMedia::streamEnded()
{
    // The last track stays on screen; reconnecting is the user's choice.
    setConnected(false);
    // With connected false, send and choosePlayer stop addressing the adapter.
    setError(connectionStoppedMessage());
}

void UniversalMedia::selectSource()
{
    const Settings before = settings();
    setSnapshot(SourceSelection::choose(m_systemSnapshot, m_bridge->record()));
    updateArtwork();
    publishSettings(before);
}

void UniversalMedia::updateArtwork()
{
    m_artwork->update(m_snapshot, m_onlineArtworkEnabled);
}

void UniversalMedia::setError(const std::optional<QString> &error)
{
    // Equal errors, including two absent ones, emit nothing.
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
