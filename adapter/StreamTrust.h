#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace Tavelin::Adapter {

// Which stream on the bus may be believed. Any program can own or queue for the stream's bus
// name, so a name alone proves nothing: a stream is trusted by the process behind it, as the
// bus daemon reports it: a process running this adapter program, started by the right parent.
// The running Tavelin is the owner of org.tavelin.Tavelin; its stream is the adapter it
// started.
namespace StreamTrust {

// This adapter was started by the running Tavelin: its stream decides for itself and
// follows nobody.
bool startedByApp(const QDBusConnection &bus);

// The connection of the stream the running Tavelin started, among the owner of the stream
// name and those queued for it; nothing when Tavelin runs no stream. adapterProgram is the
// adapter's executable: this program by default.
std::optional<QString> appStream(const QDBusConnection &bus,
                                 const QString &adapterProgram = QStringLiteral("/proc/self/exe"));

// The connection of a stream started by the same process as this one (the program that runs
// this "send" also runs a stream), other than this connection.
std::optional<QString> siblingStream(const QDBusConnection &bus);

// The parent of a process, from /proc; 0 when unknown.
qint64 parentOf(qint64 pid);

} // namespace StreamTrust

} // namespace Tavelin::Adapter
