#!/usr/bin/python3
"""A small tray host for the end-to-end tests: the status-notifier watcher on a session bus,
driven by the test over stdin and stdout, one JSON object a line.

It owns the watcher's name, says a host is registered, takes the items that register and, on the
test's word, does what a tray host does when the user clicks an icon: reads the item's properties,
reads its menu (the D-Bus menu interface) before and after saying it is about to show it, sends a
menu item's "clicked" event, or asks for activation or the context menu.

It connects only to the bus named by --address: the test starts that bus itself, so nothing here
can reach the user's own session. Needs python3-gi (Gio).

Lines out: {"ready": true} once the name is owned, {"registered": SERVICE, "sender": NAME} for each
item, then one reply for each command. Commands in: {"cmd": "properties"}, {"cmd": "layout"},
{"cmd": "about_to_show"}, {"cmd": "event", "id": N, "event": "clicked"}, {"cmd": "activate"},
{"cmd": "context_menu", "x": X, "y": Y}, {"cmd": "provide_token", "token": T} (an activation token ahead of an
activation, as hosts that hand them out do). A reply holds "error" when the call failed.
"""

import argparse
import json
import sys
import time

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""
TIMEOUT_MS = 10_000


def say(**fields):
    print(json.dumps(fields), flush=True)


class Host:
    def __init__(self, address):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.items = []  # (bus name, object path) of each registered item
        self.layout_updates = 0
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.bus.register_object("/StatusNotifierWatcher", info, self.on_call, self.on_property, None)
        self.bus.signal_subscribe(None, MENU, "LayoutUpdated", None, None, Gio.DBusSignalFlags.NONE,
                                  self.on_layout_updated)
        Gio.bus_own_name_on_connection(self.bus, WATCHER, Gio.BusNameOwnerFlags.NONE,
                                       lambda *_: say(ready=True), lambda *_: say(error="watcher name taken"))

    # --- the watcher ---------------------------------------------------------------------------

    def on_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # An item names its bus name, or only its object path on the caller's connection.
            name, object_path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            self.items.append((name, object_path))
            invocation.return_value(None)
            connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (name + object_path,)))
            say(registered=service, sender=sender)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [n + p for n, p in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def on_layout_updated(self, *args):
        self.layout_updates += 1

    # --- what a host does with an item ---------------------------------------------------------

    def call(self, path, interface, method, signature, args, reply=None):
        name = self.items[-1][0]
        parameters = GLib.Variant(signature, args) if signature else None
        result = self.bus.call_sync(name, path, interface, method, parameters,
                                    GLib.VariantType.new(reply) if reply else None, Gio.DBusCallFlags.NONE,
                                    TIMEOUT_MS, None)
        return result.unpack() if result is not None else None

    def properties(self):
        name, path = self.items[-1]
        values = self.call(path, "org.freedesktop.DBus.Properties", "GetAll", "(s)", (ITEM,), "(a{sv})")[0]
        return {key: values[key] for key in ("Menu", "ItemIsMenu", "Status", "Category", "Id") if key in values}

    def menu_path(self):
        return self.properties()["Menu"]

    def layout(self):
        revision, (root_id, root_props, children) = self.call(self.menu_path(), MENU, "GetLayout", "(iias)",
                                                              (0, -1, []), "(u(ia{sv}av))")
        items = []
        for child in children:
            item_id, props, _ = child
            items.append(dict(props, id=item_id))
        return {"revision": revision, "items": items, "layout_updates": self.layout_updates}

    def command(self, line):
        request = json.loads(line)
        cmd = request.get("cmd")
        name, path = self.items[-1] if self.items else (None, None)
        if name is None:
            return {"error": "no item registered"}
        if cmd == "properties":
            return self.properties()
        if cmd == "layout":
            return self.layout()
        if cmd == "about_to_show":
            need_update = self.call(self.menu_path(), MENU, "AboutToShow", "(i)", (0,), "(b)")[0]
            return {"need_update": need_update}
        if cmd == "event":
            timestamp = int(time.monotonic() * 1000) & 0xFFFFFFFF
            self.call(self.menu_path(), MENU, "Event", "(isvu)",
                      (request["id"], request["event"], GLib.Variant("i", 0), timestamp))
            return {"sent": request["event"]}
        if cmd == "activate":
            self.call(path, ITEM, "Activate", "(ii)", (0, 0))
            return {"sent": "activate"}
        if cmd == "provide_token":
            self.call(path, ITEM, "ProvideXdgActivationToken", "(s)", (request["token"],))
            return {"sent": "provide_token"}
        if cmd == "context_menu":
            self.call(path, ITEM, "ContextMenu", "(ii)", (request.get("x", 0), request.get("y", 0)))
            return {"sent": "context_menu"}
        return {"error": f"unknown command {cmd}"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True, help="the private session bus to serve on")
    host = Host(parser.parse_args().address)
    loop = GLib.MainLoop()

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        try:
            reply = host.command(line)
        except GLib.Error as error:
            reply = {"error": error.message}
        print(json.dumps(reply, default=str), flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
    loop.run()


if __name__ == "__main__":
    main()
