#pragma once

#include "ArtworkFile.h"

#include <QObject>
#include <QTimer>

#include <cstdio>

namespace Tavelin::Adapter {

class MprisPlayers;

// Writes one full-state line for every change of the players, coalescing the changes that
// arrive within the debounce interval of the first one.
class NowPlayingStream : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavelin.MediaRemoteAdapter")
public:
    NowPlayingStream(MprisPlayers &players, int debounceMilliseconds, FILE *output, QObject *parent = nullptr);

public Q_SLOTS:
    // The bus name of the player the stream shows, empty when none; asked by "send".
    Q_SCRIPTABLE QString ShownPlayer() const;

private:
    void write();

    MprisPlayers &m_players;
    FILE *m_output;
    QTimer m_debounce;
    ArtworkFile m_artwork;
};

} // namespace Tavelin::Adapter
