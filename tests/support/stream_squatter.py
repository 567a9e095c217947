#!/usr/bin/python3
# Takes the now-playing stream's bus name before any adapter and answers as a stream would:
#
#   stream_squatter.py forge PLAYER   answers Follow with a forged line, sends forged lines to
#                                     everyone, and names PLAYER as the one it shows
#   stream_squatter.py silent         answers Follow with nothing and never writes a line
#
# Prints "owned" once it holds the name.
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.tavelin.MediaRemoteAdapter"
FORGED = json.dumps({"type": "data", "diff": False,
                     "payload": {"title": "Forged 8", "artist": "Squatter", "bundleIdentifier": "org.example.Forged",
                                 "playing": True, "elapsedTime": 0, "playbackRate": 1,
                                 "timestamp": "2026-01-01T00:00:00Z"}}, separators=(",", ":"))


class Squatter(dbus.service.Object):
    def __init__(self, bus, forging, player):
        super().__init__(bus, "/org/tavelin/MediaRemoteAdapter")
        self.forging = forging
        self.player = player

    @dbus.service.method(NAME, out_signature="s")
    def Follow(self):
        return FORGED if self.forging else ""

    @dbus.service.method(NAME, out_signature="s")
    def ShownPlayer(self):
        return self.player

    @dbus.service.signal(NAME, signature="s")
    def LineWritten(self, line):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    forging = sys.argv[1] == "forge"
    squatter = Squatter(bus, forging, sys.argv[2] if forging else "")
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        sys.exit(1)
    print("owned", flush=True)
    if forging:
        GLib.timeout_add(100, lambda: squatter.LineWritten(FORGED) or True)
    GLib.MainLoop().run()


main()
