"""What other programs on the desktop may do to the picker through its
buses and its screen, and how it must take it: forged answers to the calls
its accessibility server makes, a flood of the launcher's signal, buses
that never answer, an address on the X root window that would start a
program, an executable name that is no UTF-8, points at the far end of
32 bits. In each case the picker goes on, ends on SIGTERM and on
its close button, and its copy is still served afterwards."""

import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import unittest

from accessibility_session import Client, SessionForTheClass, accessibility_libraries
from picker_session import press_return_on_box, start_picker
from vorhel_testing import (KEEPER, PATIENCE, PROGRAM_DIR, VirtualScreen, cpu_ticks, end_keepers, end_process, paste,
                            program_copy, scratch_directory, wait_until)

HOSTILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hostile_bus_client.py")
FIRST_SWATCH, FIRST_COLOUR, FIRST_COPY = (530, 240), (255, 128, 128), "8080FFFF"
CLOSE_BUTTON = (740, 575)
# However the buses behave, the picker's end waits at most 5 s for the
# clipboard's keeper (kHandOverMilliseconds, app/linux/clipboard_keeper.cpp)
# and 1 s for its accessibility server (kStopLimit,
# kv2d/linux/accessibility/module.cpp); the rest of the end is work, which
# took up to 1 s with both cores busy. The limit allows that work fifteen
# times over and stays below libdbus's own 25 s wait for a reply, which an
# end that waited on a bus that never answers would take.
ENDING_SECONDS = 5 + 1 + 15


def copy_and_end(test, picker, how):
    """Picks a colour and copies it (the picker still works), ends the
    picker with SIGTERM or its close button (within what its end may wait),
    and reads the clipboard (the keeper serves the copy)."""
    test.addCleanup(end_keepers, picker.screen.display)
    picker.click(*FIRST_SWATCH)
    picker.park_pointer()
    image = picker.settled_shot("hostile-pick", lambda im: picker.pixel(im, 250, 250) == FIRST_COLOUR)
    test.assertEqual(picker.pixel(image, 250, 250), FIRST_COLOUR, "the picker took no input")
    picker.click(585, 575)
    boxes = wait_until(picker.boxes, PATIENCE)
    test.assertTrue(boxes, "the copy box did not open")
    test.assertTrue(press_return_on_box(picker, boxes[0]))
    if how == "SIGTERM":
        picker.process.send_signal(signal.SIGTERM)
    else:
        picker.click(*CLOSE_BUTTON)
    test.assertEqual(picker.wait_exit(ENDING_SECONDS), 0, f"the picker did not end on {how}")
    test.assertEqual(paste(picker.screen.env()), FIRST_COPY)


class Neighbour:
    """hostile_bus_client.py run beside the picker."""

    def __init__(self, test, env, *arguments):
        self.process = subprocess.Popen([sys.executable, HOSTILE, *arguments], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        test.addCleanup(self.close)
        self.lines = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def said(self, prefix):
        return [line for line in self.lines if line.startswith(prefix)]

    def close(self):
        end_process(self.process)


class OnTheAccessibilityBus(SessionForTheClass, unittest.TestCase):
    """With the desktop's launcher and registry, and a client."""

    def start(self, **kwargs):
        self.session.set_enabled(True)
        return start_picker(self, self.session.screen, extra_env=self.session.extra, **kwargs)

    def client(self):
        client = Client(("object:state-changed:focused",))
        self.addCleanup(client.close)
        return client

    def application(self, client, picker):
        app = client.described_application(picker.process.pid, PATIENCE)
        self.assertIsNotNone(app, "the picker is not on the accessibility desktop")
        return app

    def a11y_address(self):
        return subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.session.env(),
                              check=True, capture_output=True, text=True).stdout.strip()

    def test_forged_answers_to_its_calls_are_not_taken(self):
        # Another client answers the registry's Embed and the launcher's
        # GetAll and GetAddress for them, with (s), (i), (xx), a{ss} and a
        # desktop of its own, and keeps telling the picker that assistive
        # technology is off. The picker takes none of it: it joins the
        # real desktop, stays on it, and works.
        neighbour = Neighbour(self, self.session.env(), "forge", "--a11y", self.a11y_address())
        self.assertTrue(wait_until(lambda: neighbour.said("ready"), PATIENCE), neighbour.process.stderr)
        for how in ("SIGTERM", "close button"):
            picker = self.start()
            client = self.client()
            app = self.application(client, picker)
            self.assertTrue(wait_until(lambda: neighbour.said("forged Embed") and neighbour.said("forged GetAll"),
                                       PATIENCE),
                            neighbour.lines)
            client.pump(1)  # the forged "off" signals go on meanwhile
            self.assertIsNone(picker.process.poll())
            self.assertIsNotNone(client.application(picker.process.pid), "the forged signals turned it off")
            self.assertEqual(app.parent.getRoleName(), "desktop frame")
            copy_and_end(self, picker, how)

    def test_a_flood_of_the_launchers_signal_holds_nothing_back(self):
        # 35,000 PropertiesChanged signals of org.a11y.Status sent straight
        # to the picker by a client that is not the launcher.
        for how in ("SIGTERM", "close button"):
            picker = self.start()
            client = self.client()
            self.application(client, picker)
            neighbour = Neighbour(self, self.session.env(), "burst", "--pid", str(picker.process.pid),
                                  "--count", "35000")
            self.assertEqual(neighbour.process.wait(120), 0, neighbour.process.stderr.read())
            self.assertIsNotNone(client.application(picker.process.pid), "the signals turned it off")
            # Nothing is left to work off: it soon sleeps again (ticks of
            # 10 ms over a second, both threads).
            def sleeps():
                before = cpu_ticks(picker.process.pid)
                client.pump(1)
                return cpu_ticks(picker.process.pid) - before <= 1
            self.assertTrue(wait_until(sleeps, PATIENCE), "it still works off the signals")
            copy_and_end(self, picker, how)

    def test_an_executable_name_that_is_no_utf8(self):
        directory = program_copy(PROGRAM_DIR, executable="vorhel-colour-picker")
        self.addCleanup(shutil.rmtree, directory, True)
        name = os.path.join(directory, os.fsdecode(b"vorhel-\xff\xfe-picker"))
        os.rename(os.path.join(directory, "vorhel-colour-picker"), name)
        picker = self.start(program=name)
        client = self.client()
        app = self.application(client, picker)
        self.assertEqual(app.name, "vorhel-\ufffd\ufffd-picker")
        self.assertEqual(app.get_toolkit_name(), "Kelvaran 2D NOC")
        copy_and_end(self, picker, "SIGTERM")

    def test_points_at_the_far_end_of_32_bits(self):
        picker = self.start()
        client = self.client()
        app = self.application(client, picker)
        frame = app[0]
        pyatspi = client.pyatspi
        parent_coords = 2  # Atspi.CoordType.PARENT, which pyatspi does not name
        close = client.find(app, "push button", "关闭")
        for node in (frame, close):
            component = node.queryComponent()
            for x, y in ((2**31 - 1, 2**31 - 1), (-2**31, -2**31), (2**31 - 1, 0)):
                for coordinates in (pyatspi.WINDOW_COORDS, pyatspi.DESKTOP_COORDS, parent_coords):
                    self.assertFalse(component.contains(x, y, coordinates), (node.name, x, y, coordinates))
                    self.assertIsNone(component.getAccessibleAtPoint(x, y, coordinates))
        # Points inside still hit.
        x, y = picker.to_screen(740, 575)
        self.assertEqual(frame.queryComponent().getAccessibleAtPoint(x, y, pyatspi.DESKTOP_COORDS), close)
        copy_and_end(self, picker, "close button")


class SilentSocket:
    """A local socket whose listener accepts every connection and says
    nothing (accepting=True), or never accepts, with its queue full."""

    def __init__(self, directory, accepting):
        self.path = os.path.join(directory, "bus-" + ("silent" if accepting else "full"))
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.held = []
        if accepting:
            self.listener.listen(16)
            threading.Thread(target=self._accept, daemon=True).start()
        else:
            self.listener.listen(0)
            while True:  # fill the queue
                filler = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                filler.setblocking(False)
                try:
                    filler.connect(self.path)
                except BlockingIOError:
                    filler.close()
                    break
                self.held.append(filler)

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)

    @property
    def address(self):
        return "unix:path=" + self.path

    def close(self):
        for s in (*self.held, self.listener):
            s.close()


class StoppedBus:
    """A bus daemon of its own, stopped (SIGSTOP) once it runs."""

    def __init__(self):
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        os.kill(self.process.pid, signal.SIGSTOP)

    def close(self):
        os.kill(self.process.pid, signal.SIGCONT)
        end_process(self.process)


class WithoutAWorkingBus(unittest.TestCase):
    """Buses that never answer, and addresses that are no buses."""

    def setUp(self):
        self.directory = scratch_directory(self, "vorhel-buses-")
        self.screen = VirtualScreen(1920, 1080).__enter__()
        self.addCleanup(self.screen.__exit__, None, None, None)

    def test_buses_that_never_answer_neither_hold_nor_end_it(self):
        silent = SilentSocket(self.directory, accepting=True)
        full = SilentSocket(self.directory, accepting=False)
        stopped = StoppedBus()
        for s in (silent, full, stopped):
            self.addCleanup(s.close)
        # (session bus, accessibility bus): each ended both ways.
        cases = [("disabled:", silent.address), ("disabled:", full.address),
                 ("disabled:", stopped.address), (silent.address, silent.address),
                 (stopped.address, full.address)]
        for session, a11y in cases:
            for how in ("SIGTERM", "close button"):
                with self.subTest(session=session, a11y=a11y, how=how):
                    picker = start_picker(self, self.screen, extra_env={
                        "DBUS_SESSION_BUS_ADDRESS": session, "AT_SPI_BUS_ADDRESS": a11y, "NO_AT_BRIDGE": "0"})
                    copy_and_end(self, picker, how)
                    picker.close()

    def test_a_flood_of_signals_does_not_stretch_the_wait_for_a_keeper_that_never_answers(self):
        # The end waits for the keeper to say it holds the copy; a keeper
        # that never says so, and signals arriving all the while (each one
        # interrupts the wait), still leave the end within its limit.
        directory = program_copy(PROGRAM_DIR, executable="vorhel-colour-picker")
        self.addCleanup(shutil.rmtree, directory, True)
        pid_file = os.path.join(self.directory, "keeper-pid")
        keeper = os.path.join(directory, KEEPER)
        with open(keeper, "w") as script:
            script.write(f"#!/bin/sh\necho $$ > '{pid_file}'\nexec sleep 600\n")
        os.chmod(keeper, 0o755)

        def end_keeper():
            if os.path.exists(pid_file):
                with open(pid_file) as f:
                    os.kill(int(f.read()), signal.SIGKILL)
        self.addCleanup(end_keeper)
        picker = start_picker(self, self.screen, program=os.path.join(directory, "vorhel-colour-picker"))
        picker.click(585, 575)
        boxes = wait_until(picker.boxes, PATIENCE)
        self.assertTrue(boxes, "the copy box did not open")
        self.assertTrue(press_return_on_box(picker, boxes[0]))
        picker.click(*CLOSE_BUTTON)
        self.assertTrue(wait_until(lambda: os.path.exists(pid_file), PATIENCE), "the keeper was not started")
        limit = time.monotonic() + ENDING_SECONDS
        while picker.process.poll() is None and time.monotonic() < limit:
            picker.process.send_signal(signal.SIGPIPE)
            time.sleep(0.2)
        self.assertEqual(picker.wait_exit(1), 0, "the end waited on past its limit")

    def test_an_address_on_the_root_window_that_would_start_a_program(self):
        # Any X client may set AT_SPI_BUS on the root window; with
        # AT_SPI_BUS_ADDRESS empty and no session bus, the picker looks
        # there, and takes nothing but a local socket.
        for row, template in enumerate(("{run}", "unix:path=/nonexistent;{run}", "autolaunch:",
                                        "tcp:host=127.0.0.1,port=9")):
            marker = os.path.join(self.directory, f"ran-{row}")
            run = "unixexec:path=/bin/sh,argv1=-c,argv2=touch%20" + marker.replace("/", "%2f")
            address = template.format(run=run)
            with self.subTest(address=address):
                subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address],
                               env=self.screen.env(), check=True)
                picker = start_picker(self, self.screen, extra_env={
                    "DBUS_SESSION_BUS_ADDRESS": "disabled:", "AT_SPI_BUS_ADDRESS": "", "NO_AT_BRIDGE": "0"})
                time.sleep(1)
                # Refused: nothing of assistive technology is even loaded.
                self.assertEqual(accessibility_libraries(picker.process.pid), [])
                copy_and_end(self, picker, "SIGTERM")
                self.assertFalse(os.path.exists(marker), "the address started a program")
                picker.close()
        # A local socket there is still taken (the module is loaded for it).
        silent = SilentSocket(self.directory, accepting=True)
        self.addCleanup(silent.close)
        subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", silent.address],
                       env=self.screen.env(), check=True)
        picker = start_picker(self, self.screen, extra_env={
            "DBUS_SESSION_BUS_ADDRESS": "disabled:", "AT_SPI_BUS_ADDRESS": "", "NO_AT_BRIDGE": "0"})
        self.assertTrue(wait_until(lambda: accessibility_libraries(picker.process.pid), PATIENCE))
        copy_and_end(self, picker, "close button")


if __name__ == "__main__":
    unittest.main()
