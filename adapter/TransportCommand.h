#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace Tavelin::Adapter {

// Sends one transport command (2 play/pause, 4 next, 5 previous) to the player the stream
// shows; asks a running stream which one that is, else judges from the players' states.
namespace TransportCommand {

std::optional<QString> methodFor(const QString &commandNumber);
// The bus name of the player the stream shows (judged from the players' states without a
// stream); empty when none shows.
QString shownPlayer(const QDBusConnection &bus);
// The bus name of the player that accepted the call; none when it did not, or when no
// player shows.
std::optional<QString> send(const QDBusConnection &bus, const QString &method);
// The application id of a player on the bus (as the stream names it).
QString bundleIdentifier(const QDBusConnection &bus, const QString &player);

} // namespace TransportCommand

} // namespace Tavelin::Adapter
