#pragma once

// How the app and its layer-shell plugin talk about the panel window: dynamic properties on
// its QWindow, set by the app and read by the plugin (and a few set by the plugin for the app).
// The app never needs Qt's private Wayland headers this way.
namespace Tavelin::PanelWindowProperties {

// bool, set before the window is first shown: the window becomes a layer surface.
inline constexpr char LayerSurface[] = "_tavelin_layer_surface";
// int: 0 sits below other surfaces' exclusive zones (under a top panel), -1 at the very top.
inline constexpr char ExclusiveZone[] = "_tavelin_exclusive_zone";
// bool: on the overlay layer, above full-screen windows, rather than on the top layer.
inline constexpr char Overlay[] = "_tavelin_overlay";
// bool: the compositor may give the surface keyboard focus (on demand) while true.
inline constexpr char KeyboardInteractive[] = "_tavelin_keyboard_interactive";
// bool: while keyboard interactive, take the keyboard at once rather than on a click.
inline constexpr char KeyboardExclusive[] = "_tavelin_keyboard_exclusive";
// QRegion in window points: the part of the surface that takes pointer input.
inline constexpr char InputRegion[] = "_tavelin_input_region";
// bool, set by the plugin: the compositor withdrew the surface (its output went away).
inline constexpr char Closed[] = "_tavelin_layer_closed";
// int, set by the plugin: the scale the window's buffers now have. Qt enlarges the buffer when
// the surface enters an output of another scale without drawing it again: the app redraws.
inline constexpr char BufferScale[] = "_tavelin_buffer_scale";
// QRegion in window points, or no value: where the compositor should blur what lies behind.
inline constexpr char BlurRegion[] = "_tavelin_blur_region";

// bool on the application object, set by the plugin: the compositor offers to blur behind
// surfaces (org_kde_kwin_blur_manager).
inline constexpr char BlurAvailable[] = "_tavelin_blur_available";

// bool on the application object, set by the plugin: a layer surface can change its layer
// (zwlr_layer_surface_v1 version 2); otherwise the window must be made anew for it.
inline constexpr char LayerChangeable[] = "_tavelin_layer_changeable";

// The shell integration's plugin key, as QT_WAYLAND_SHELL_INTEGRATION names it.
inline constexpr char ShellIntegrationKey[] = "tavelin-layer-shell";

} // namespace Tavelin::PanelWindowProperties
