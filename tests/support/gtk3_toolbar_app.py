#!/usr/bin/python3
# A GTK 3 strip for the desktop tests: a dock window at the top of the screen holding a
# tool bar with Back and Forward buttons (named by their labels, described by tooltips).
#
#   gtk3_toolbar_app.py X WIDTH
#
# Prints "ready" once shown and "pressed NAME" whenever a button is pressed.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def pressed(name):
    print("pressed " + name, flush=True)


def main():
    x = int(sys.argv[1]) if len(sys.argv) > 1 else 600
    width = int(sys.argv[2]) if len(sys.argv) > 2 else 160
    # Compact enough to fit the strip of a 28-pixel panel.
    style = Gtk.CssProvider()
    style.load_from_data(b"toolbar { padding: 0; } toolbar button { padding: 2px; min-height: 0; min-width: 0; }")
    Gtk.StyleContext.add_provider_for_screen(Gdk.Screen.get_default(), style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    window = Gtk.Window(title="Toolbar Strip")
    window.set_type_hint(Gdk.WindowTypeHint.DOCK)
    window.set_decorated(False)
    window.set_accept_focus(False)
    window.move(x, 0)
    window.set_default_size(width, 26)
    toolbar = Gtk.Toolbar()
    toolbar.set_style(Gtk.ToolbarStyle.ICONS)
    toolbar.set_icon_size(Gtk.IconSize.MENU)
    for name, icon, tip in (("Back", "go-previous", "Go back one page"), ("Forward", "go-next", "Go forward one page")):
        button = Gtk.ToolButton(icon_name=icon, label=name)
        button.set_tooltip_text(tip)
        button.connect("clicked", lambda _b, n=name: pressed(n))
        toolbar.insert(button, -1)
    window.add(toolbar)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
    Gtk.main()


main()
