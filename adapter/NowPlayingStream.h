#pragma once

#include "ArtworkFile.h"

#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace Tavelin::Adapter {

class MprisPlayers;

// Writes one full-state line for every change of the players, coalescing the changes that
// arrive within the debounce interval of the first one.
//
// The first stream on the bus decides what plays for everyone: later streams (tavelinctl's
// beside the app's) follow it and write its lines instead of their own (mirroring), so all of
// them show the same player. Followers register with Follow() and receive every line through a
// LineWritten signal sent to them alone.
class NowPlayingStream : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavelin.MediaRemoteAdapter")
public:
    // A line longer than this from another stream is not passed on.
    static constexpr qsizetype MaximumMirroredLine = 32 * 1024 * 1024;

    NowPlayingStream(MprisPlayers &players, int debounceMilliseconds, FILE *output, QObject *parent = nullptr);

    // While mirroring, the players' changes write nothing; mirror() writes the lines.
    void setMirroring(bool mirroring);
    bool mirroring() const { return m_mirroring; }
    // Writes a line of the stream this one follows; false when it is no line.
    bool mirror(const QByteArray &line);
    // Writes the players' state now.
    void writeNow();

public Q_SLOTS:
    // The bus name of the player the stream shows, empty when none; asked by "send".
    Q_SCRIPTABLE QString ShownPlayer() const;
    // Shows this player until another begins playing; false for a player that cannot show.
    Q_SCRIPTABLE bool ChoosePlayer(const QString &busName);
    // Registers the caller as a follower and answers the last line written.
    Q_SCRIPTABLE QString Follow();

private:
    void write();
    void emitLine(const QByteArray &line);

    MprisPlayers &m_players;
    FILE *m_output;
    QTimer m_debounce;
    ArtworkFile m_artwork;
    QByteArray m_lastLine;
    bool m_mirroring = false;
    QSet<QString> m_followers;
    QDBusServiceWatcher m_followerWatcher;
};

} // namespace Tavelin::Adapter
