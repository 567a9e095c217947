#pragma once

#include <QList>

namespace Tavelin::Testing {

// The now-playing adapter processes that this process started (its direct children running
// MediaRemoteAdapter), found through /proc so tests can kill or measure them.
QList<qint64> mprisAdapterChildren();

} // namespace Tavelin::Testing
