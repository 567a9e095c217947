#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace Tavelin::Adapter {

class NowPlayingStream;

// Makes a stream beside the running Tavelin's (tavelinctl's) write the lines of Tavelin's
// stream, so both show the same player: it registers as a follower of that stream and mirrors
// every line it writes. Only the stream Tavelin started is followed, found by the process
// behind it, never whoever owns the stream's bus name; Tavelin's own stream follows nobody.
// When there is none to follow, or the followed one goes, the stream writes its own state,
// from the history of the players it kept meanwhile.
class StreamFollower : public QObject
{
    Q_OBJECT
public:
    StreamFollower(const QDBusConnection &bus, NowPlayingStream &stream, QObject *parent = nullptr);

    // Call once the stream is on the bus.
    void start();

private Q_SLOTS:
    void onLineWritten(const QString &line);

private:
    void decide();
    void follow(const QString &leader);
    void stopFollowing();
    void writeOwnState();

    QDBusConnection m_bus;
    NowPlayingStream &m_stream;
    QDBusServiceWatcher m_owner;
    QDBusServiceWatcher m_leaderGone;
    QString m_followed;
};

} // namespace Tavelin::Adapter
