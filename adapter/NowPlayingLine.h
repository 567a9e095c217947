#pragma once

#include "MprisPlayerState.h"

#include <QByteArray>

#include <optional>

namespace Tavelin::Adapter {

// One full-state line of the now-playing stream:
// {"type":"data","diff":false,"payload":{...}}, with an empty payload when nothing shows.
namespace NowPlayingLine {

// nowMs is the wall time of writing. The line is stamped with that time truncated to whole
// seconds, and the position given is the one at that stamp. `players` are listed under
// "players" (those that could show), so the reader can offer a choice.
QByteArray build(const MprisPlayerState *player, qint64 nowMs, const std::optional<QByteArray> &artwork,
                 const QList<const MprisPlayerState *> &players = {});

} // namespace NowPlayingLine

} // namespace Tavelin::Adapter
