"""An open picker left in the background costs the desktop nothing: the
mouse moving over other windows does not wake it, and it does not keep the
screen saver from starting. The real picker with our engine, under a
private Xvfb."""

import ctypes
import ctypes.util
import subprocess
import time
import unittest

from picker_session import start_picker
from vorhel_testing import PATIENCE, VirtualScreen, wait_until

SCREEN_SAVER_ON = 1


class ScreenSaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("event_mask", ctypes.c_ulong)]


def library(name, fallback):
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


class XConnection:
    """A connection of the test's own to the X server; closed on leaving the
    with block, while the server is there to hear it."""

    def __init__(self, display):
        self.x11 = library("X11", "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst = library("Xtst", "libXtst.so.6")
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xss = library("Xss", "libXss.so.1")
        self.xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                   ctypes.POINTER(ScreenSaverInfo)]
        self.connection = self.x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError(f"cannot open display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.connection)

    def fake_motion(self, x, y):
        if not self.xtst.XTestFakeMotionEvent(self.connection, -1, x, y, 0):
            raise RuntimeError("the X server has no XTest")
        self.x11.XFlush(self.connection)

    def saver_on(self):
        info = ScreenSaverInfo()
        root = self.x11.XDefaultRootWindow(self.connection)
        if not self.xss.XScreenSaverQueryInfo(self.connection, root, ctypes.byref(info)):
            raise RuntimeError("the X server has no screen saver extension")
        return info.state == SCREEN_SAVER_ON


def wake_ups(pid):
    """How often the process has gone to sleep and been woken."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError("no voluntary_ctxt_switches")


class InTheBackground(unittest.TestCase):

    def test_the_mouse_elsewhere_does_not_wake_it(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = start_picker(self, screen)  # its window: (560, 240) to (1360, 840)
            before = wake_ups(picker.process.pid)
            # As a mouse moves: through XTest (a warp of the pointer, as
            # xdotool makes, is no device's motion), along the left of the
            # screen, 10 ms apart.
            with XConnection(screen.display) as x:
                for i in range(200):
                    x.fake_motion(20 + i * 2, 100 + i * 4)
                    time.sleep(0.01)
            woken = wake_ups(picker.process.pid) - before
            self.assertLess(woken, 20, f"200 moves outside its window woke the picker {woken} times")
            # It still follows the mouse over its own window: the hover shows.
            picker.move(530, 240)
            image = picker.settled_shot("background-hover", lambda im: picker.pixel(im, 495, 205) == (255, 128, 128))
            self.assertEqual((255, 128, 128), picker.pixel(image, 495, 205))

    def test_an_idle_picker_lets_the_saver_start(self):
        with VirtualScreen(1920, 1080) as screen:
            def xset(*words):
                subprocess.run(["xset", *words], env=screen.env(), check=True)
            with XConnection(screen.display) as probe:
                # The screen alone blanks after a second of no input: the
                # check below means something.
                xset("s", "1", "0")
                self.assertTrue(wait_until(probe.saver_on, PATIENCE), "the saver never started without the picker")
                xset("s", "reset")
                xset("s", "600", "0")
                self.assertFalse(probe.saver_on())

                picker = start_picker(self, screen)
                xset("s", "1", "0")
                self.assertTrue(wait_until(probe.saver_on, PATIENCE), "the picker kept the screen saver off")
                self.assertIsNone(picker.process.poll())


if __name__ == "__main__":
    unittest.main()
