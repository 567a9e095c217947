#!/usr/bin/python3
# A GTK 4 strip for the desktop tests: a dock window at the top of the screen holding a row
# of buttons. GTK 4 cannot place its windows, so the X window is typed and moved through
# xprop and xdotool before and after it is shown.
#
#   gtk4_strip_app.py X NAME...
#
# Prints "ready" once in place and "pressed NAME" whenever a button is pressed.
import subprocess
import sys

import gi

gi.require_version("Gtk", "4.0")
gi.require_version("GdkX11", "4.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401


def pressed(name):
    print("pressed " + name, flush=True)


def main():
    x = int(sys.argv[1]) if len(sys.argv) > 1 else 1060
    names = sys.argv[2:] or ["Play", "Stop"]
    loop = GLib.MainLoop()
    window = Gtk.Window(title="GTK4 Strip")
    window.set_decorated(False)
    box = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL, spacing=4)
    for name in names:
        button = Gtk.Button(label=name)
        button.set_tooltip_text("Press " + name)
        button.connect("clicked", lambda _b, n=name: pressed(n))
        box.append(button)
    window.set_child(box)
    window.connect("close-request", lambda _w: loop.quit() or False)
    window.realize()
    xid = window.get_surface().get_xid()
    subprocess.run(["xprop", "-id", str(xid), "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set",
                    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"], check=False)
    window.present()

    def place():
        subprocess.run(["xdotool", "windowmove", str(xid), str(x), "0"], check=False)
        GLib.timeout_add(300, lambda: print("ready", flush=True) and False)
        return False

    GLib.timeout_add(200, place)
    loop.run()


main()
