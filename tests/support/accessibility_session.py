"""A desktop's accessibility set-up for the tests (Session: a private screen,
the accessibility bus launcher and registry) and a real accessibility client
(Client: pyatspi, as screen readers use it), shared by the tests that serve
the picker to assistive technology and those that attack its server."""

import os
import shutil
import subprocess
import tempfile
import time

from vorhel_testing import PATIENCE, VirtualScreen, end_process, mapped_files, wait_until

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
# What would show that assistive technology was served in the process: our
# engine's accessibility module, libdbus, or a toolkit's accessibility.
LIBRARIES = ("Kelvaran 2D NOC accessibility", "libdbus-1", "libatk", "libatspi", "libgio", "libglib")


def accessibility_libraries(pid):
    names = {os.path.basename(path) for path in mapped_files(pid)}
    return sorted(name for name in names if name.startswith(LIBRARIES))


class Session:
    """The desktop's accessibility set-up on a private screen, in a private
    HOME, with the settings in memory."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="vorhel-a11y-home-")
        self.runtime = tempfile.mkdtemp(prefix="vorhel-a11y-run-")
        # Large enough for the window at a desktop scale of 2 (1600 by 1200).
        self.screen = VirtualScreen(2560, 1600, window_manager=True).__enter__()
        self.processes = []
        self.extra = {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"], "HOME": self.home,
                      "XDG_RUNTIME_DIR": self.runtime, "GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "0"}
        self.processes.append(subprocess.Popen([LAUNCHER, "--launch-immediately"], env=self.env(),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if not wait_until(self.bus_announced, PATIENCE):
            raise RuntimeError("the accessibility bus launcher did not start")
        self.processes.append(subprocess.Popen([REGISTRY], env=self.env(),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # The client is this process.
        os.environ.update({"DISPLAY": self.screen.display, **self.extra})

    def env(self, **more):
        return self.screen.env(**self.extra, **more)

    def bus_announced(self):
        out = subprocess.run(["xprop", "-root", "AT_SPI_BUS"], env=self.env(), capture_output=True, text=True)
        return "unix:" in out.stdout

    def set_enabled(self, on):
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                        f"variant:boolean:{'true' if on else 'false'}"],
                       env=self.env(), check=True, capture_output=True)

    def close(self):
        for process in reversed(self.processes):
            end_process(process)
        self.screen.__exit__(None, None, None)
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.runtime, ignore_errors=True)


class Client:
    """pyatspi, with the events it hears."""

    def __init__(self, kinds):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi, self.glib = pyatspi, GLib
        self.events = []
        # As a screen reader does, it hears the tree change (and so keeps
        # what it has read of it up to date).
        self.kinds = (*kinds, "object:children-changed")
        pyatspi.Registry.registerEventListener(self.events.append, *kinds)

    def close(self):
        self.pyatspi.Registry.deregisterEventListener(self.events.append, *self.kinds)

    def pump(self, seconds=0.0):
        context = self.glib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def until(self, predicate, timeout=PATIENCE):
        def check():
            self.pump()
            return predicate()
        return wait_until(check, timeout)

    def application(self, pid):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that has just left the bus ("defunct")
                continue
        return None

    def described_application(self, pid, timeout):
        """The application of process pid once its window's controls are
        told (they come with the frame after it joins the desktop); None if
        not within timeout."""
        def described():
            app = self.application(pid)
            return app if app is not None and app.childCount > 0 and app[0].childCount > 0 else None
        return self.until(described, timeout)

    @staticmethod
    def walk(node):
        yield node
        for child in node:
            yield from Client.walk(child)

    def find(self, app, role, name=None):
        for node in self.walk(app):
            if node.getRoleName() == role and (name is None or node.name == name):
                return node
        return None

    def heard(self, kind, source_name=None, detail1=None, source=None):
        """The events of this kind heard so far, from a source of this name
        (or for which source(e.source) holds) and with this detail1. A source
        that has gone since (a closed box's) no longer matches."""
        def matches(e):
            try:
                return ((source_name is None or e.source.name == source_name)
                        and (source is None or source(e.source)))
            except Exception:  # "The application no longer exists"
                return False
        return [e for e in self.events
                if e.type == kind and (detail1 is None or e.detail1 == detail1) and matches(e)]


class SessionForTheClass:
    """One Session for all the tests of a unittest.TestCase it is mixed
    into, as cls.session."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
