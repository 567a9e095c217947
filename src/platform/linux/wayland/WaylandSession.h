#pragma once

#include <QString>

namespace Tavelin::WaylandSession {

// How the app meets the desktop, chosen before the application object exists.
enum class Route {
    AsAsked,   // QT_QPA_PLATFORM named a platform of its own (offscreen for tests and shots)
    X11,       // an X11 session
    XWayland,  // a Wayland session without layer-shell, or the plugin cannot load
    Native,    // a Wayland layer surface through the app's shell-integration plugin
    None,      // a Wayland session with neither: the app cannot show itself
};

// Chooses the route and sets Qt's environment for it; on falling back in a Wayland session it
// writes one line to standard error saying why. TAVELIN_NATIVE_WAYLAND=0 asks for XWayland.
Route choose();

// What the last choose() decided, and why when it fell back.
Route route();
QString fallbackReason();

// After the panel has been shown: Qt has read the shell and buffer integrations it needs, and
// processes the app starts must not inherit them.
void forgetShellIntegration();

// Where the plugin is looked for: beside the executable's lib/tavelin/plugins.
QString pluginDirectory();

} // namespace Tavelin::WaylandSession
