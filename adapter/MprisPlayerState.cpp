/*
 * Parses the property maps an MPRIS player sends into an MprisPlayerState, and picks the player to
 * show. applyPlayerProperties takes either a full GetAll reply or a PropertiesChanged subset: a
 * key absent from the map leaves its field alone, while a Metadata entry replaces every track
 * field at once. Values may arrive already unpacked or still as a QDBusArgument, so the helpers
 * accept both. shown() orders players by the playingSince, pausedSince and chosenSince sequence
 * numbers; this file only reads them and never sets them.
 */
#include "MprisPlayerState.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Tavelin::Adapter {

namespace {

const QString BusNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");

// A nested D-Bus map may still be marshalled as a QDBusArgument; qdbus_cast unpacks it, and any
// other value converts directly.
QVariantMap metadataMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Players send lengths and positions as signed or unsigned 64-bit integers, some as doubles.
qint64 microseconds(const QVariant &value)
{
    // A value that does not convert to an integer gives 0, so a missing or unreadable length or
    // position reads as 0.
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : 0;
}

QStringList artistList(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QStringList>(value.value<QDBusArgument>());
    // A lone string becomes a one-artist list.
    if (value.metaType().id() == QMetaType::QString)
        return {value.toString()};
    return value.toStringList();
}

QString trackIdOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // Only an object-path signature is streamed out; any other signature gives an empty id.
        if (argument.currentSignature() != QLatin1String("o"))
            return {};
        QDBusObjectPath path;
        argument >> path;
        return path.path();
    }
    // Some players send the id as a plain string.
    return value.metaType().id() == QMetaType::QString ? value.toString() : QString();
}

// Outside 0 … 1 is clamped (players that amplify report more than 1); anything else is no volume.
std::optional<double> volumeOf(const QVariant &value)
{
    bool ok = false;
    const double volume = value.toDouble(&ok);
    if (!ok || !std::isfinite(volume))
        return std::nullopt;
    // For example, 1.5 becomes 1.0 and -0.2 becomes 0.0, while NaN or infinity gives no volume at
    // all.
    return std::clamp(volume, 0.0, 1.0);
}

void applyMetadata(MprisPlayerState &state, const QVariantMap &metadata)
{
    // Every track field is overwritten, so a key missing from a new Metadata map clears the old
    // value instead of keeping it.
    state.trackId = trackIdOf(metadata.value(QStringLiteral("mpris:trackid")));
    state.title = metadata.value(QStringLiteral("xesam:title")).toString();
    state.artists = artistList(metadata.value(QStringLiteral("xesam:artist")));
    // Empty artist strings are dropped, so ["A", ""] joins to "A" without a trailing separator.
    state.artists.removeAll(QString());
    state.album = metadata.value(QStringLiteral("xesam:album")).toString();
    state.lengthMicroseconds = microseconds(metadata.value(QStringLiteral("mpris:length")));
    state.artUrl = metadata.value(QStringLiteral("mpris:artUrl")).toString();
}

} // namespace

QString MprisPlayerState::bundleIdentifier() const
{
    if (!desktopEntry.isEmpty())
        return desktopEntry;
    QString name = busName.startsWith(BusNamePrefix) ? busName.mid(BusNamePrefix.size()) : busName;
    // Players that run several instances add ".instance<pid>" to their bus name (Firefox
    // ".instance_<n>_<pid>"); the application is the name before it ("chromium", "firefox").
    static const QRegularExpression instanceSuffix(QStringLiteral("\\.instance[_\\d]*\\d$"));
    const QRegularExpressionMatch suffix = instanceSuffix.match(name);
    // With capturedStart() > 0, a name that is only the suffix stays whole. For example,
    // "org.mpris.MediaPlayer2.chromium.instance1234" becomes "chromium".
    if (suffix.hasMatch() && suffix.capturedStart() > 0)
        name.truncate(suffix.capturedStart());
    return name;
}

void MprisPlayerState::applyPlayerProperties(const QVariantMap &properties, qint64 readAt)
{
    const auto metadata = properties.constFind(QStringLiteral("Metadata"));
    if (metadata != properties.constEnd())
        applyMetadata(*this, metadataMap(*metadata));
    const auto status = properties.constFind(QStringLiteral("PlaybackStatus"));
    if (status != properties.constEnd())
        playbackStatus = status->toString();
    const auto playbackRate = properties.constFind(QStringLiteral("Rate"));
    if (playbackRate != properties.constEnd())
        rate = playbackRate->toDouble();
    const auto next = properties.constFind(QStringLiteral("CanGoNext"));
    // A capability of any type other than bool is ignored, which keeps the previous value (true by
    // default for Next and Previous, false for Seek).
    if (next != properties.constEnd() && next->metaType().id() == QMetaType::Bool)
        canGoNext = next->toBool();
    const auto previous = properties.constFind(QStringLiteral("CanGoPrevious"));
    if (previous != properties.constEnd() && previous->metaType().id() == QMetaType::Bool)
        canGoPrevious = previous->toBool();
    const auto seek = properties.constFind(QStringLiteral("CanSeek"));
    if (seek != properties.constEnd() && seek->metaType().id() == QMetaType::Bool)
        canSeek = seek->toBool();
    const auto playerVolume = properties.constFind(QStringLiteral("Volume"));
    if (playerVolume != properties.constEnd())
        volume = volumeOf(*playerVolume);
    const auto playerShuffle = properties.constFind(QStringLiteral("Shuffle"));
    // Unlike the capability flags, a non-bool Shuffle clears the value, so it is reported as
    // absent.
    if (playerShuffle != properties.constEnd())
        shuffle = playerShuffle->metaType().id() == QMetaType::Bool ? std::optional(playerShuffle->toBool()) : std::nullopt;
    const auto loop = properties.constFind(QStringLiteral("LoopStatus"));
    if (loop != properties.constEnd()) {
        static const QStringList known{QStringLiteral("None"), QStringLiteral("Track"), QStringLiteral("Playlist")};
        // An unknown loop status becomes empty, which leaves it out of the line.
        loopStatus = known.contains(loop->toString()) ? loop->toString() : QString();
    }
    const auto position = properties.constFind(QStringLiteral("Position"));
    if (position != properties.constEnd()) {
        positionMicroseconds = microseconds(*position);
        // The position is stamped only when Position itself is present, so extrapolation starts
        // from the moment that value was read.
        positionReadAt = readAt;
    }
}

const MprisPlayerState *MprisPlayerState::shown(const QList<const MprisPlayerState *> &players)
{
    // A pause leaves the player in front: the user's next press resumes what they saw.
    const auto recency = [](const MprisPlayerState *player) {
        // The pair compares first the later of last play start and last choice, then the last
        // pause. Player A played at 5 gives (5, 0); B played at 3 and paused at 7 gives (3, 7); A
        // shows. A player never played or chosen gives (0, pausedSince) and so comes after any
        // player that has.
        return std::pair(std::max(player->playingSince, player->chosenSince), player->pausedSince);
    };
    const MprisPlayerState *chosen = nullptr;
    for (const MprisPlayerState *player : players) {
        if (!player->isShowable())
            continue;
        // Strict > keeps the earlier player in the list on a tie.
        if (!chosen || recency(player) > recency(chosen))
            chosen = player;
    }
    return chosen;
}

} // namespace Tavelin::Adapter
