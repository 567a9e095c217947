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
    TestMprisPlayer(const QString &name, const QString &desktopEntry, QObject *parent = nullptr);

    bool registerOnBus();

    // "track TITLE<TAB>ARTIST<TAB>LENGTH_S<TAB>ART_URL<TAB>ALBUM" (trailing fields optional),
    // "play", "pause", "stop", "seek SECONDS", "rate R", "can-next 0|1", "can-previous 0|1",
    // "refuse" (calls fail), "accept".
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

    // Called by the player interface: records the call, then acts like a player.
    void handleCall(const QString &method);

Q_SIGNALS:
    void called(const QString &method);
    void seeked(qlonglong position);

private:
    void setStatus(const QString &status);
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
};

} // namespace Tavelin::Testing
