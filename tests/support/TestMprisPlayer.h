#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace Tavelin::Testing {

// A scriptable MPRIS player for tests: it owns org.mpris.MediaPlayer2.<name> on the session
// bus, reports its state like a real player (PropertiesChanged, Seeked, never Position) and
// records the calls it receives. Driven by text commands (see apply()).
class TestMprisPlayer : public QObject
{
    Q_OBJECT
public:
    // A basic player has no seeking, volume, shuffle or repeat: it lacks those properties.
    TestMprisPlayer(const QString &name, const QString &desktopEntry, bool basic = false, QObject *parent = nullptr);

    bool registerOnBus();

    // "track TITLE<TAB>ARTIST<TAB>LENGTH_S<TAB>ART_URL<TAB>ALBUM" (trailing fields optional),
    // "play", "pause", "stop", "seek SECONDS", "rate R", "can-next 0|1", "can-previous 0|1",
    // "refuse" (calls fail), "accept", "volume V" (any number, even nan), "shuffle 0|1",
    // "loop None|Track|Playlist", "slow-writes MS" (each property write from the bus answers,
    // and takes effect, that long after it arrives; 0 for at once).
    // Returns false for a command it does not know.
    bool apply(const QString &command);

    QString desktopEntry() const { return m_desktopEntry; }
    QString playbackStatus() const { return m_status; }
    QVariantMap metadata() const { return m_metadata; }
    qlonglong position() const;
    double rate() const { return m_rate; }
    bool refusing() const { return m_refusing; }
    bool canGoNext() const { return m_canGoNext; }
    bool canGoPrevious() const { return m_canGoPrevious; }
    double volume() const { return m_volume; }
    bool shuffle() const { return m_shuffle; }
    QString loopStatus() const { return m_loopStatus; }

    // Called by the player interface: records the call, then acts like a player.
    void handleCall(const QString &method);
    // SetPosition as MPRIS has it: ignored for another track or a position past the end.
    void setPosition(const QString &trackId, qlonglong position);
    void seekBy(qlonglong offset);
    // Property writes from the bus; the call is recorded as "Set<Name> <value>" as it arrives.
    void setVolume(double volume);
    void setShuffle(bool shuffle);
    void setLoopStatus(const QString &status);

Q_SIGNALS:
    void called(const QString &method);
    void seeked(qlonglong position);

private:
    void setStatus(const QString &status);
    void moveTo(qlonglong position);
    void announce(const QVariantMap &changed);

    QString m_name;
    QString m_desktopEntry;
    QString m_status = QStringLiteral("Stopped");
    QVariantMap m_metadata;
    qlonglong m_position = 0;
    qint64 m_positionSetAt = 0;
    double m_rate = 1;
    bool m_refusing = false;
    bool m_canGoNext = true;
    bool m_canGoPrevious = true;
    int m_trackNumber = 0;
    double m_volume = 1;
    bool m_shuffle = false;
    QString m_loopStatus = QStringLiteral("None");
    int m_writeDelay = 0;
};

} // namespace Tavelin::Testing
