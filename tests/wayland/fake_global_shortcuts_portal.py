#!/usr/bin/python3
"""A desktop portal on the test session bus offering only GlobalShortcuts.

    fake_global_shortcuts_portal.py accept|refuse|silent

accept: sessions are made and shortcuts bound; refuse: every request ends with response 2;
silent: requests are taken and never answered. The test calls org.tavelin.Test.Activate to
press the bound shortcut, and reads BoundTriggers to see what was asked for.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL_PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Session")
    def Close(self):
        self.remove_from_connection()


class Portal(dbus.service.Object):
    def __init__(self, bus, mode):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.mode = mode
        self.sessions = []
        self.triggers = []
        self.requests = []

    def _request(self, sender, token, results):
        path = "/org/freedesktop/portal/desktop/request/%s/%s" % (sender[1:].replace(".", "_"), token)
        request = Request(self.bus, path)
        self.requests.append(request)
        if self.mode == "accept":
            GLib.idle_add(lambda: request.Response(dbus.UInt32(0), results) and False)
        elif self.mode == "refuse":
            GLib.idle_add(lambda: request.Response(dbus.UInt32(2), dbus.Dictionary({}, signature="sv")) and False)
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        session = "/org/freedesktop/portal/desktop/session/%s/%s" % (
            sender[1:].replace(".", "_"), options["session_handle_token"])
        self.sessions.append(Session(self.bus, session))
        return self._request(sender, options["handle_token"],
                             dbus.Dictionary({"session_handle": dbus.String(session)}, signature="sv"))

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent, options, sender=None):
        self.session = session
        for shortcut_id, properties in shortcuts:
            self.triggers.append(str(properties.get("preferred_trigger", "")))
        return self._request(sender, options["handle_token"],
                             dbus.Dictionary({"shortcuts": dbus.Array(shortcuts, signature="(sa{sv})")},
                                             signature="sv"))

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method("org.tavelin.Test", in_signature="", out_signature="")
    def Activate(self):
        self.Activated(self.session, "toggle", dbus.UInt64(0), dbus.Dictionary({}, signature="sv"))

    @dbus.service.method("org.tavelin.Test", in_signature="", out_signature="as")
    def BoundTriggers(self):
        return self.triggers


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, sys.argv[1])
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
