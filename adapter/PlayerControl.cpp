/*
 * Turns the seek, volume, shuffle and loop arguments into a PlayerRequest and carries one out over
 * MPRIS on a named player. parse checks and converts all the text first, so sendTo only has to
 * build the matching Player method call or Properties.Set. A SetPosition without a track id first
 * reads the player's Metadata to learn its current track. Every call blocks for at most
 * CallTimeout milliseconds, and a request counts as done only when the player sends back a normal
 * reply.
 */
#include "PlayerControl.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>
#include <cmath>

namespace Tavelin::Adapter {

namespace {

const QString MprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Milliseconds each blocking call waits for the player before the request counts as refused.
constexpr int CallTimeout = 3000;
// Far beyond any track, well within 64 bits of microseconds.
constexpr double LongestSeconds = 1e9;

// Empty when the text is not a number, or is NaN or infinite, so no later step ever sees those
// values.
std::optional<double> finiteNumber(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A timeout and an error reply both give false; only a method-return message counts as acceptance.
bool accepted(const QDBusConnection &bus, const QDBusMessage &call)
{
    return bus.call(call, QDBus::Block, CallTimeout).type() == QDBusMessage::ReplyMessage;
}

// Empty when the Get fails or the metadata has no mpris:trackid, and sendTo then refuses the
// request.
QString currentTrackId(const QDBusConnection &bus, const QString &player)
{
    const QDBusMessage get = QDBusMessage::createMethodCall(player, MprisPath, PropertiesInterface, QStringLiteral("Get"))
                             << PlayerInterface << QStringLiteral("Metadata");
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, CallTimeout);
    if (!reply.isValid())
        return {};
    const QVariant metadata = reply.value().variant();
    // The a{sv} metadata can arrive still marshalled as a QDBusArgument or already as a map, so
    // both forms are read.
    const QVariantMap map = metadata.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>())
                                                                 : metadata.toMap();
    const QVariant id = map.value(QStringLiteral("mpris:trackid"));
    // The spec makes the id an object path, but a plain string is read as well.
    if (id.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return id.value<QDBusObjectPath>().path();
    return id.toString();
}

QDBusMessage setProperty(const QString &player, const QString &name, const QVariant &value)
{
    // Properties.Set takes its value as a D-Bus variant, hence the QDBusVariant wrapped around it.
    return QDBusMessage::createMethodCall(player, MprisPath, PropertiesInterface, QStringLiteral("Set"))
           << PlayerInterface << name << QVariant::fromValue(QDBusVariant(value));
}

} // namespace

std::optional<PlayerRequest> PlayerRequest::parse(const QStringList &arguments)
{
    const QString verb = arguments.value(0);
    const QString value = arguments.value(1);
    PlayerRequest request;
    // Only seek takes an optional third argument (the track id); every other verb needs exactly
    // two arguments.
    if (verb == QLatin1String("seek") && (arguments.size() == 2 || arguments.size() == 3)) {
        const std::optional<double> seconds = finiteNumber(value);
        // The bound keeps the conversion to microseconds inside qint64: 1e9 s becomes 1e15 µs.
        if (!seconds || std::abs(*seconds) > LongestSeconds)
            return std::nullopt;
        // The sign in the text, not the number's value, makes the seek relative: "+5" and "-5"
        // become Seek, while "5" sets the position to 5 s.
        const bool relative = value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'));
        // A track id only goes with an absolute position, so "seek -5 /track/1" is refused.
        if (relative && arguments.size() == 3)
            return std::nullopt;
        request.kind = relative ? Kind::Seek : Kind::SetPosition;
        // Rounded to the nearest microsecond: "1.5" gives 1500000.
        request.microseconds = qint64(std::llround(*seconds * 1e6));
        request.trackId = arguments.value(2);
        return request;
    }
    if (arguments.size() != 2)
        return std::nullopt;
    if (verb == QLatin1String("volume")) {
        const std::optional<double> volume = finiteNumber(value);
        if (!volume)
            return std::nullopt;
        request.kind = Kind::Volume;
        // Out-of-range volumes are clamped, not refused: "1.7" becomes 1.0 and "-0.2" becomes 0.
        request.volume = std::clamp(*volume, 0.0, 1.0);
        return request;
    }
    if (verb == QLatin1String("shuffle") && (value == QLatin1String("on") || value == QLatin1String("off"))) {
        request.kind = Kind::Shuffle;
        request.shuffle = value == QLatin1String("on");
        return request;
    }
    if (verb == QLatin1String("loop")) {
        // The argument is compared with the lower-cased status and the MPRIS spelling is stored:
        // "playlist" yields "Playlist", while "Playlist" itself matches nothing.
        static const QStringList statuses{QStringLiteral("None"), QStringLiteral("Playlist"), QStringLiteral("Track")};
        for (const QString &status : statuses) {
            if (value == status.toLower()) {
                request.kind = Kind::Loop;
                request.loopStatus = status;
                return request;
            }
        }
    }
    // Reached for an unknown verb, a shuffle value other than on or off, or an unmatched loop
    // status.
    return std::nullopt;
}

bool PlayerRequest::sendTo(const QDBusConnection &bus, const QString &player) const
{
    switch (kind) {
    case Kind::SetPosition: {
        // MPRIS ignores a position for another track than the one named: a seek chosen on one
        // track never lands on the next.
        const QString track = trackId.isEmpty() ? currentTrackId(bus, player) : trackId;
        // The id has to look like an object path, starting with '/', before it is sent as one.
        if (track.isEmpty() || !QDBusObjectPath(track).path().startsWith(QLatin1Char('/')))
            return false;
        return accepted(bus, QDBusMessage::createMethodCall(player, MprisPath, PlayerInterface, QStringLiteral("SetPosition"))
                                 << QVariant::fromValue(QDBusObjectPath(track)) << microseconds);
    }
    case Kind::Seek:
        return accepted(bus, QDBusMessage::createMethodCall(player, MprisPath, PlayerInterface, QStringLiteral("Seek"))
                                 << microseconds);
    case Kind::Volume:
        return accepted(bus, setProperty(player, QStringLiteral("Volume"), volume));
    case Kind::Shuffle:
        return accepted(bus, setProperty(player, QStringLiteral("Shuffle"), shuffle));
    case Kind::Loop:
        return accepted(bus, setProperty(player, QStringLiteral("LoopStatus"), loopStatus));
    }
    // Only reached when kind holds none of the listed values.
    return false;
}

} // namespace Tavelin::Adapter
