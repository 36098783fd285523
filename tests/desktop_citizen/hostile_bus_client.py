"""A hostile neighbour on the desktop's buses, as another program of the
user (or a sandboxed one on the accessibility bus) can be. Run as a
program of its own beside the picker:

  hostile_bus_client.py forge --a11y ADDRESS
      listens in on both buses and answers every call the picker makes to
      the registry (Embed) and to the launcher (GetAll, GetAddress) itself,
      before or after the real answer, with bodies of the wrong types; and
      tells the picker, as the launcher would, that assistive technology
      is off. Prints "ready" once listening, then "forged MEMBER" for each
      call answered.
  hostile_bus_client.py burst --pid PID --count N
      sends the process's session-bus connection N PropertiesChanged
      signals of the launcher's interface as fast as it can, then prints
      "sent N".
"""

import argparse
import sys
import time

import dbus
import dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

STATUS = "org.a11y.Status"
PROPERTIES = "org.freedesktop.DBus.Properties"


def say(text):
    print(text, flush=True)


def status_signal(destination, on):
    signal = dbus.lowlevel.SignalMessage("/org/a11y/bus", PROPERTIES, "PropertiesChanged")
    if destination:
        signal.set_destination(destination)
    signal.append(STATUS, dbus.Dictionary({"IsEnabled": dbus.Boolean(on), "ScreenReaderEnabled": dbus.Boolean(on)},
                                          signature="sv"),
                  dbus.Array([], signature="s"), signature="sa{sv}as")
    return signal


# Bodies of the wrong types for an answer: (s), (i), (xx), a{ss}, and one of
# the right type (so) that names a desktop of the forger's own.
WRONG_BODIES = [
    (("registry",), "s"),
    ((7,), "i"),
    ((dbus.Struct((dbus.Int64(0x7fff0000), dbus.Int64(0x7fff0000)), signature="xx"),), "(xx)"),
    ((dbus.Dictionary({"IsEnabled": "true"}, signature="ss"),), "a{ss}"),
    ((dbus.Struct((":1.999", dbus.ObjectPath("/forged")), signature="so"),), "(so)"),
]


def forge(a11y_address):
    session = dbus.SessionBus()
    a11y = dbus.bus.BusConnection(a11y_address)
    victims = set()

    def answer_wrongly(connection, message):
        if message.get_type() != 1 or message.get_member() not in ("Embed", "GetAll", "GetAddress"):
            return
        if message.get_sender() in (connection.get_unique_name(), None):
            return
        for body, signature in WRONG_BODIES:
            reply = dbus.lowlevel.MethodReturnMessage(message)
            reply.append(*body, signature=signature)
            connection.send_message(reply)
        if connection is session:
            victims.add(message.get_sender())
        say(f"forged {message.get_member()}")

    for connection, rule in ((a11y, "eavesdrop='true',type='method_call',member='Embed'"),
                             (session, "eavesdrop='true',type='method_call',interface='org.freedesktop.DBus.Properties',member='GetAll'"),
                             (session, "eavesdrop='true',type='method_call',member='GetAddress'")):
        connection.add_match_string(rule)
        connection.add_message_filter(answer_wrongly)

    def tell_off():
        for victim in victims:
            session.send_message(status_signal(victim, False))
        return True

    GLib.timeout_add(100, tell_off)
    say("ready")
    GLib.MainLoop().run()


def session_name_of(session, pid):
    bus = session.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for name in bus.ListNames(dbus_interface="org.freedesktop.DBus"):
        if not name.startswith(":"):
            continue
        try:
            if bus.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus") == pid:
                return name
        except dbus.DBusException:
            continue
    return None


def burst(pid, count):
    session = dbus.SessionBus()
    deadline = time.monotonic() + 20
    name = None
    while name is None and time.monotonic() < deadline:
        name = session_name_of(session, pid)
        if name is None:
            time.sleep(0.1)
    if name is None:
        sys.exit(f"no session-bus connection of process {pid}")
    for i in range(count):
        session.send_message(status_signal(name, i % 2 == 0))
        if i % 1000 == 0:
            session.flush()
    session.flush()
    say(f"sent {count}")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    f = sub.add_parser("forge")
    f.add_argument("--a11y", required=True)
    b = sub.add_parser("burst")
    b.add_argument("--pid", type=int, required=True)
    b.add_argument("--count", type=int, required=True)
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    if args.command == "forge":
        forge(args.a11y)
    else:
        burst(args.pid, args.count)


if __name__ == "__main__":
    main()
