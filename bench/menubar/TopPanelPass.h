#pragma once

namespace Tavelin::Bench {

// The pass over a real desktop: a 48-pixel xfce4-panel with its launcher, tray and
// show-desktop button, with five GTK and Qt applications running beside it (a GTK 3 tool
// bar, a GTK 4 strip, a Qt widget strip and two Qt tray icons). It starts its own screen
// and bus, so it runs in a process of its own, before any QApplication exists.
inline constexpr const char *TopPanelArgument = "--top-panel";
int runTopPanelPass(int argc, char *argv[]);

} // namespace Tavelin::Bench
