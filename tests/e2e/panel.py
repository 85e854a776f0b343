#!/usr/bin/python3
# A desktop panel of the tests' own, on the session bus, and the probes that look at what the
# program shows in it.
#
#   panel.py host DIR      owns org.kde.StatusNotifierWatcher, registers itself as its host
#                          and owns org.freedesktop.Notifications; writes DIR/items (the items
#                          that registered, one a line) and DIR/notices (one JSON object a
#                          line per notice: summary, body, app); runs until killed.
#   panel.py wait-item [S] prints the last item registered whose program runs, waiting up to S
#                          seconds (10).
#   panel.py tooltip       prints the item's ToolTip title and text.
#   panel.py pixmap N      prints the item's IconPixmap of N x N pixels as hex ARGB, network order.
#   panel.py activate      calls the item's Activate, as a left click does.
#   panel.py labels        prints the labels of the item's menu, submenus indented.
#   panel.py click LABEL…  clicks the menu item at that path of labels (mnemonics left out).
import json
import os
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>"""
NOTICES_XML = """
<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
</interface></node>"""


def host(folder):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    items = []
    count = [0]

    def watcher_call(conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            name = params.unpack()[0]
            # An item may give its object path alone; then it is the sender's.
            service = sender + name if name.startswith("/") else name
            if service not in items:
                items.append(service)
                with open(os.path.join(folder, "items"), "a") as f:
                    f.write(service + "\n")
            conn.emit_signal(None, "/StatusNotifierWatcher", WATCHER,
                             "StatusNotifierItemRegistered", GLib.Variant("(s)", (service,)))
        invocation.return_value(None)

    def watcher_get(conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def notices_call(conn, sender, path, iface, method, params, invocation):
        if method == "Notify":
            app, _, _, summary, body, _, _, _ = params.unpack()
            count[0] += 1
            with open(os.path.join(folder, "notices"), "a") as f:
                f.write(json.dumps({"app": app, "summary": summary, "body": body}) + "\n")
            invocation.return_value(GLib.Variant("(u)", (count[0],)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("panel.py", "tests", "1", "1.2")))
        else:
            invocation.return_value(None)

    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    bus.register_object("/StatusNotifierWatcher", node.interfaces[0], watcher_call, watcher_get, None)
    node = Gio.DBusNodeInfo.new_for_xml(NOTICES_XML)
    bus.register_object("/org/freedesktop/Notifications", node.interfaces[0], notices_call, None, None)
    flags = Gio.BusNameOwnerFlags.NONE
    for name in (WATCHER, "org.kde.StatusNotifierHost-%d" % os.getpid(),
                 "org.freedesktop.Notifications"):
        Gio.bus_own_name_on_connection(bus, name, flags, None, None)

    def announce():
        bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierHostRegistered", None)
        open(os.path.join(folder, "ready"), "w").close()
        return False

    GLib.timeout_add(200, announce)
    GLib.MainLoop().run()


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION)


def watcher_items():
    try:
        reply = bus().call_sync(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties",
                                "Get", GLib.Variant("(ss)", (WATCHER, "RegisteredStatusNotifierItems")),
                                None, Gio.DBusCallFlags.NONE, 2000, None)
        return reply.unpack()[0]
    except GLib.Error:
        return []


def on_bus(service):
    name = service.split("/", 1)[0]
    reply = bus().call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                            Gio.DBusCallFlags.NONE, 2000, None)
    return reply.unpack()[0]


def item():
    # The item last registered whose program still runs.
    items = [i for i in watcher_items() if on_bus(i)]
    if not items:
        sys.exit("no item has registered")
    service = items[-1]
    path = "/StatusNotifierItem"
    if "/" in service:
        service, path = service.split("/", 1)
        path = "/" + path
    return service, path


def prop(name):
    service, path = item()
    reply = bus().call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)),
                            None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def menu_layout():
    service, _ = item()
    path = prop("Menu")
    reply = bus().call_sync(service, path, "com.canonical.dbusmenu", "GetLayout",
                            GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    return service, path, reply.unpack()[1]


def label(node):
    return node[1].get("label", "").replace("_", "")


def main():
    cmd = sys.argv[1]
    if cmd == "host":
        host(sys.argv[2])
    elif cmd == "wait-item":
        end = time.time() + float(sys.argv[2] if len(sys.argv) > 2 else 10)
        while time.time() < end:
            items = [i for i in watcher_items() if on_bus(i)]
            if items:
                print(items[-1])
                return
            time.sleep(0.1)
        sys.exit("no item registered")
    elif cmd == "tooltip":
        icon, pixmaps, title, text = prop("ToolTip")
        print(title)
        if text:
            print(text)
    elif cmd == "pixmap":
        size = int(sys.argv[2])
        for w, h, data in prop("IconPixmap"):
            if w == size and h == size:
                print(bytes(data).hex())
                return
        sys.exit("no %d x %d pixmap among %s" % (size, size, [(w, h) for w, h, _ in prop("IconPixmap")]))
    elif cmd == "activate":
        service, path = item()
        bus().call_sync(service, path, "org.kde.StatusNotifierItem", "Activate",
                        GLib.Variant("(ii)", (10, 10)), None, Gio.DBusCallFlags.NONE, 5000, None)
    elif cmd == "labels":
        _, _, layout = menu_layout()

        def show(node, depth):
            for child in node[2]:
                if child[1].get("type") == "separator":
                    print("  " * depth + "-")
                else:
                    print("  " * depth + label(child))
                show(child, depth + 1)
        show(layout, 0)
    elif cmd == "click":
        service, path, node = menu_layout()
        for want in sys.argv[2:]:
            found = [c for c in node[2] if label(c) == want]
            if not found:
                sys.exit("no menu item %r among %s" % (want, [label(c) for c in node[2]]))
            node = found[0]
            if node[2]:
                bus().call_sync(service, path, "com.canonical.dbusmenu", "AboutToShow",
                                GLib.Variant("(i)", (node[0],)), None, Gio.DBusCallFlags.NONE, 5000, None)
        bus().call_sync(service, path, "com.canonical.dbusmenu", "Event",
                        GLib.Variant("(isvu)", (node[0], "clicked", GLib.Variant("i", 0), 0)),
                        None, Gio.DBusCallFlags.NONE, 5000, None)
    else:
        sys.exit("no such command: " + cmd)


if __name__ == "__main__":
    main()
