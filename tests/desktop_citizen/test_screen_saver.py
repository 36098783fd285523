"""An open, idle picker lets the screen saver start: a colour picker is no
video player, and a desktop left alone with it open must still blank and
lock. The real picker with our engine, under a private Xvfb whose saver
starts after one second without input."""

import ctypes
import ctypes.util
import subprocess
import unittest

from picker_session import start_picker
from vorhel_testing import VirtualScreen, wait_until

SCREEN_SAVER_ON = 1


class ScreenSaverInfo(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("event_mask", ctypes.c_ulong)]


class SaverProbe:
    """Asks the X server whether its screen saver is on."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xss = ctypes.CDLL(ctypes.util.find_library("Xss") or "libXss.so.1")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                   ctypes.POINTER(ScreenSaverInfo)]
        self.connection = self.x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise RuntimeError(f"cannot open display {display}")

    def close(self):
        self.x11.XCloseDisplay(self.connection)

    def saver_on(self):
        info = ScreenSaverInfo()
        root = self.x11.XDefaultRootWindow(self.connection)
        if not self.xss.XScreenSaverQueryInfo(self.connection, root, ctypes.byref(info)):
            raise RuntimeError("the X server has no screen saver extension")
        return info.state == SCREEN_SAVER_ON


class ScreenSaver(unittest.TestCase):

    def test_an_idle_picker_lets_the_saver_start(self):
        with VirtualScreen(1920, 1080) as screen:
            subprocess.run(["xset", "s", "1", "0"], env=screen.env(), check=True)
            probe = SaverProbe(screen.display)
            try:
                # The screen alone blanks after a second: the check below
                # means something.
                self.assertTrue(wait_until(probe.saver_on, 10), "the saver never started without the picker")

                picker = start_picker(self, screen)  # moving the pointer wakes the screen
                self.assertTrue(wait_until(lambda: not probe.saver_on(), 5), "the pointer did not wake the screen")
                self.assertTrue(wait_until(probe.saver_on, 10), "the picker kept the screen saver off")
                self.assertIsNone(picker.process.poll())
            finally:
                probe.close()  # while the server is there to hear it


if __name__ == "__main__":
    unittest.main()
