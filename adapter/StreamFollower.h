#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace Tavelin::Adapter {

class NowPlayingStream;

// Makes a stream that found another one on the bus before it write that one's lines: it
// registers as a follower and mirrors every line the first stream writes. When the first
// stream goes (and the bus passes its name on) the stream writes its own state again, from
// the history of the players it kept meanwhile.
class StreamFollower : public QObject
{
    Q_OBJECT
public:
    StreamFollower(const QDBusConnection &bus, NowPlayingStream &stream, QObject *parent = nullptr);

    // Call once the stream has queued for the name behind another owner.
    void start();

private Q_SLOTS:
    void onLineWritten(const QString &line);

private:
    void follow(const QString &owner);
    void writeOwnState();

    QDBusConnection m_bus;
    NowPlayingStream &m_stream;
    QDBusServiceWatcher m_owner;
    QString m_followed;
};

} // namespace Tavelin::Adapter
