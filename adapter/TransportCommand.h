#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace Tavelin::Adapter {

// Sends one transport command (2 play/pause, 4 next, 5 previous) to the player the stream
// shows; asks a running stream which one that is, else judges from the players' states.
namespace TransportCommand {

std::optional<QString> methodFor(const QString &commandNumber);
// True when the player accepted the call.
bool send(const QDBusConnection &bus, const QString &method);

} // namespace TransportCommand

} // namespace Tavelin::Adapter
