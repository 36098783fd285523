"""Our engine as the Windows picker ships it, "Kelvaran 2D NOC.dll": what the
library exports and imports, and the real Windows picker with it under Wine,
used as a person uses it: the mouse and keys through xdotool, what shows read
back from screenshots against the same table the Linux picker's tests use.

Wine sees the fonts a Windows user's system has: those in the prefix's Fonts
folder, the tests' Latin font and, in a session with a Chinese font, the
tests' Chinese font too (tests/test_fonts.cmake); none of this machine's
(see wine_session.py). Everything under emulation is slow, so one session
drives many checks."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from picker_pixels import (BLACK, PREVIEW_CENTRE, SWATCH_COLOURS, WHITE, button_centre, first_frame_faults,
                           hover_faults, hovered, near, swatch_centre)
from picker_session import Picker, is_viewable, window_name, xdotool
from vorhel_testing import cpu_ticks, end_process, read_text, scratch_directory, wait_until, window_ids_of, write_opener
from wine_session import PREFIX, WineSession, windows_build

ENGINE_FILE = "Kelvaran 2D NOC.dll"
EXECUTABLE = "vorhel-colour-picker.exe"  # the shipped build, as a user gets it
MAIN_WINDOW_CLASS = "VorhelColourPickerMainWindow"
COPY_TITLE = "复制颜色"
COPIED = "已复制到剪贴板！".encode("gbk")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The tests' fonts, a folder for each kind (tests/test_fonts.cmake).
TEST_FONTS = os.environ.get("VORHEL_TEST_FONTS", "")
FONTS_FOLDER = os.path.join(PREFIX, "drive_c", "windows", "Fonts")
# How long a frame may take to show under emulation: a guard, not a measure.
SETTLE = 120
# Processor time the idle picker may take in 10 seconds, in clock ticks (1/100
# s): room for a stray wake of Wine's own. Measured under emulation: 0;
# a picker that drew 60 frames a second would take hundreds.
IDLE_TICKS = 5


def entry_point_names():
    return sorted(re.findall(r"X\([a-z], *([A-Za-z0-9_]+),", read_text(os.path.join(SOURCE_DIR, "contract",
                                                                                       "entry_points.h"))))


def exports_and_imports(path):
    """The names a PE file exports and the DLLs it imports, as objdump reads them."""
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", path], check=True, capture_output=True,
                         text=True).stdout
    imports = re.findall(r"^\s*DLL Name: (\S+)$", out, re.M)
    exports = []
    if "[Ordinal/Name Pointer] Table" in out:
        for line in out.split("[Ordinal/Name Pointer] Table", 1)[1].splitlines()[1:]:
            match = re.match(r"^\s*\[\s*\d+\] (\S+)$", line)
            if match is None:
                break
            exports.append(match.group(1))
    return sorted(exports), imports


def fonts_of_kind(kind):
    """The tests' fonts of a kind ("latin", "chinese"), by their real paths."""
    folder = os.path.join(TEST_FONTS, kind)
    fonts = [os.path.realpath(os.path.join(folder, name)) for name in sorted(os.listdir(folder))]
    missing = [font for font in fonts if not os.path.isfile(font)]
    if missing or not fonts:
        raise AssertionError(f"the tests' {kind} fonts are missing: {missing or folder} (scripts/packages-*.txt)")
    return fonts


def fonts_outside_the_prefix():
    """The font files outside the prefix that its registry names (Wine keeps
    there every font it found through fontconfig, by its Z: path)."""
    value = re.compile(r'^"[^"\n]*"="(Z:[^"\n]*\.(?:ttf|ttc|otf|otc|fon|pfb))"$', re.M | re.I)
    found = set()
    for name in ("system.reg", "user.reg"):
        found.update(value.findall(read_text(os.path.join(PREFIX, name))))
    return sorted(found)


class WindowsUser:
    """A Wine session whose fonts are a Windows user's: the tests' Latin font
    and, with cjk, their Chinese font in the Fonts folder (linked there for
    the session's length)."""

    def __init__(self, cjk):
        self.fonts = fonts_of_kind("latin") + (fonts_of_kind("chinese") if cjk else [])
        self.links = [os.path.join(FONTS_FOLDER, os.path.basename(font))
                      for font in fonts_of_kind("latin") + fonts_of_kind("chinese")]
        self.session = None

    def __enter__(self):
        os.makedirs(FONTS_FOLDER, exist_ok=True)
        self._unlink()
        for font in self.fonts:
            os.symlink(font, os.path.join(FONTS_FOLDER, os.path.basename(font)))
        try:
            self.session = WineSession(1920, 1080).__enter__()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self.session

    def __exit__(self, *exc):
        if self.session is not None:
            self.session.__exit__(*exc)
            self.session = None
        self._unlink()

    def _unlink(self):
        for link in self.links:
            if os.path.lexists(link):
                os.remove(link)


class WindowsPicker(Picker):
    """The shipped Windows picker with our engine, in a program directory of
    its own: the mouse, keys and screenshots of the Linux tests' Picker."""

    def __init__(self, session, extra_env=None, directory=None):
        """directory: another picker's program directory, to start a second
        picker from; by default a new one."""
        self.session = session
        self.screen = session.screen
        self.scale = 1
        self.owns_directory = directory is None
        self.window = None
        self.origin = (0, 0)
        self.directory = directory or tempfile.mkdtemp(prefix="vorhel-windows-")
        if self.owns_directory:
            for name in (EXECUTABLE, ENGINE_FILE, "engine.html"):
                shutil.copy2(windows_build("bin", name), self.directory)
        self.output = open(os.path.join(self.directory, f"output-{id(self)}.txt"), "wb")
        self.process = session.start([os.path.join(self.directory, EXECUTABLE)],
                                     env=session.env(**(extra_env or {})), cwd=self.directory,
                                     stdout=self.output, stderr=self.output)

    def client(self):
        """(x, y, width, height) of the main window's client area on the screen."""
        code, out = self.session.run_helper("client", MAIN_WINDOW_CLASS)
        match = re.search(r"client=(-?\d+),(-?\d+),(\d+),(\d+)", out)
        return tuple(int(v) for v in match.groups()) if match else None

    def wait_for_window(self, timeout=SETTLE):
        client = wait_until(lambda: self.client() if self.process.poll() is None else "ended", timeout, interval=1)
        if not isinstance(client, tuple):
            raise AssertionError(f"the picker's window did not show ({client})")
        self.origin = client[:2]
        return client

    def first_frame(self, name):
        self.wait_for_window()
        self.park_pointer()
        return self.settled_shot(name, lambda im: near(self.pixel(im, *swatch_centre(1)), SWATCH_COLOURS[0]),
                                 SETTLE)

    def boxes(self, title):
        return [w for w in window_ids_of(self.process.pid, self.screen.env())
                if window_name(self.screen, w) == title and is_viewable(self.screen, w)]

    def preview_becomes(self, colour, name, at=PREVIEW_CENTRE):
        # Exactly: the keys and the wheel step a channel by 1.
        image = self.settled_shot(name, lambda im: self.pixel(im, *at) == colour, SETTLE)
        return self.pixel(image, *at)

    def debug_log(self):
        path = os.path.join(self.directory, "debug.txt")
        return read_text(path) if os.path.exists(path) else ""

    def wait_end(self):
        """The exit code once the picker has ended. Under emulation on a busy
        machine Wine's server kills a process whose exit still runs a second
        after it was ended (-9 here, while Windows has the code it ended
        with): such an end counts as 0 when the engine logged its stop, which
        it does only on the picker's orderly way out."""
        code = self.process.wait(SETTLE)
        if code == -signal.SIGKILL and self.session.wine.emulated and "stopped after" in self.debug_log():
            return 0
        return code

    def close(self):
        end_process(self.process)
        self.output.close()
        if self.owns_directory:
            shutil.rmtree(self.directory, ignore_errors=True)


class LibraryTest(unittest.TestCase):

    def test_exports_the_entry_points_undecorated_and_imports_only_the_systems_libraries(self):
        exports, imports = exports_and_imports(windows_build("bin", ENGINE_FILE))
        self.assertEqual(27, len(entry_point_names()))
        self.assertEqual(entry_point_names(), exports)
        # Every library it needs is one that Windows itself has (the prefix's
        # system folder holds Wine's stand-ins for exactly those).
        system = {name.lower() for name in os.listdir(os.path.join(PREFIX, "drive_c", "windows", "system32"))}
        self.assertTrue(imports)
        self.assertEqual([], [name for name in imports if name.lower() not in system])


class WindowsPickerTest(unittest.TestCase):

    def start(self, session, **options):
        picker = WindowsPicker(session, **options)
        self.addCleanup(picker.close)
        return picker

    def test_a_person_uses_the_picker(self):
        opener_dir = scratch_directory(self, "vorhel-opener-")
        record = os.path.join(opener_dir, "opened")
        write_opener(opener_dir, record)
        with WindowsUser(cjk=True) as session:
            picker = self.start(session, extra_env={"PATH": opener_dir + os.pathsep + os.environ["PATH"]})
            image = picker.first_frame("windows-first-frame")
            self.assertEqual((800, 600), picker.client()[2:])
            self.assertEqual([], first_frame_faults(lambda x, y: picker.pixel(image, x, y)))
            self.assertIn("Kelvaran 2D NOC", picker.debug_log(), "the engine's log, beside the program")
            self.assertNotIn("no font with Chinese", picker.debug_log())

            # Idle, it sleeps.
            time.sleep(2)
            before = cpu_ticks(picker.process.pid)
            time.sleep(10)
            idle = cpu_ticks(picker.process.pid) - before
            self.assertLessEqual(idle, IDLE_TICKS, "clock ticks used in 10 idle seconds")

            # Tab, Tab: the red bar; End and Home move it to its ends.
            picker.click(505, 100)  # the window takes the keyboard, as a person's first click gives it
            for key in ("Tab", "Tab", "End"):
                xdotool(picker.screen, "key", key)
            self.assertEqual((255, 0, 0), picker.preview_becomes((255, 0, 0), "windows-key-end"))
            for key in ("Left", "shift+Left", "Next"):  # by 1, by 10, Page Down by 10
                xdotool(picker.screen, "key", key)
            self.assertEqual((234, 0, 0), picker.preview_becomes((234, 0, 0), "windows-key-left-page-down"))
            for key in ("Prior", "Right", "Up", "shift+Right"):  # Page Up by 10, then by 1, 1 and 10
                xdotool(picker.screen, "key", key)
            self.assertEqual((255, 0, 0), picker.preview_becomes((255, 0, 0), "windows-key-page-up-right"))
            xdotool(picker.screen, "key", "Home")
            self.assertEqual(BLACK, picker.preview_becomes(BLACK, "windows-key-home"))

            # The wheel over the blue bar steps it by 1 each way. (The wheel
            # goes to the window with the keyboard; with no window manager
            # here, X gives the keyboard to whatever is under the pointer, so
            # the pointer stays on the window meanwhile.)
            picker.move(650, 180)
            for button in ("4", "4", "4", "5"):
                xdotool(picker.screen, "click", button)
            self.assertEqual((0, 0, 2), picker.preview_becomes((0, 0, 2), "windows-blue-by-wheel"))
            for button in ("5", "5"):
                xdotool(picker.screen, "click", button)
            self.assertEqual(BLACK, picker.preview_becomes(BLACK, "windows-blue-wheeled-back"))

            # A drag along the red bar, then a click at the left of its track.
            picker.drag(552, 70, 790, 70)
            picker.park_pointer()
            self.assertEqual((255, 0, 0), picker.preview_becomes((255, 0, 0), "windows-red-dragged"))
            picker.click(551, 70)
            picker.park_pointer()
            self.assertEqual(BLACK, picker.preview_becomes(BLACK, "windows-red-track-left"))

            # Hovering enlarges a swatch; a click picks it into the preview.
            picker.move(*swatch_centre(1))
            image = picker.settled_shot("windows-hover", lambda im: hovered(lambda x, y: picker.pixel(im, x, y)),
                                        SETTLE)
            self.assertEqual([], hover_faults(lambda x, y: picker.pixel(image, x, y)))
            picker.click(*swatch_centre(1))
            picker.park_pointer()
            self.assertEqual((255, 128, 128), picker.preview_becomes((255, 128, 128), "windows-picked"))

            # Copy: the box says so and the clipboard holds the eight digits,
            # for Windows programs and X programs alike.
            picker.click(*button_centre("copy"))
            text = wait_until(lambda: session.box_text(COPY_TITLE.encode("gbk")), SETTLE, interval=1)
            self.assertEqual(COPIED, text)
            self.assertEqual(b"8080FFFF", session.clipboard_text())
            self.assertEqual(b"8080FFFF", session.x_clipboard_text())
            # While the box is open, the picker takes no input, and is painted
            # again when the system asks (as when it is uncovered).
            box = wait_until(lambda: picker.boxes(COPY_TITLE), SETTLE, interval=1)
            self.assertEqual(1, len(box))
            picker.click(*swatch_centre(35))
            self.assertIn("redrawn", session.run_helper("redraw", MAIN_WINDOW_CLASS)[1])
            corner = (100, 100)  # of the preview, clear of the box in the screen's middle
            image = picker.settled_shot("windows-box-open-redrawn",
                                        lambda im: near(picker.pixel(im, *corner), (255, 128, 128)), 20)
            self.assertEqual((255, 128, 128), picker.pixel(image, *corner))
            self.assertEqual(WHITE, picker.pixel(image, 15, 250), "the preview's outline")
            subprocess.run(["xdotool", "key", "--window", str(box[0]), "Return"], env=picker.screen.env(), check=True)
            self.assertTrue(wait_until(lambda: not picker.boxes(COPY_TITLE), SETTLE, interval=1))
            picker.park_pointer()
            time.sleep(2)
            image = picker.shot("windows-after-box")
            self.assertEqual((255, 128, 128), picker.pixel(image, *PREVIEW_CENTRE), "the click went nowhere")

            # Learn more hands the page beside the program to the desktop's opener.
            picker.click(*button_centre("learn-more"))
            picker.park_pointer()
            self.assertTrue(wait_until(lambda: os.path.exists(record), SETTLE, interval=1))
            self.assertEqual(["file://" + os.path.join(os.path.realpath(picker.directory), "engine.html")],
                             read_text(record).splitlines())

            # The keyboard focus is still on the red bar (clicks leave it
            # where it is); Shift+Tab goes back to close, and Space presses
            # it: the picker ends with 0.
            picker.click(505, 100)
            for key in ("shift+Tab", "space"):
                xdotool(picker.screen, "key", key)
            self.assertEqual(0, picker.wait_end())

    def test_without_a_chinese_font_it_starts_and_runs(self):
        with WindowsUser(cjk=False) as session:
            picker = self.start(session)
            image = picker.first_frame("windows-no-cjk-first-frame")
            # Everything but the Chinese texts shows as with the font.
            faults = first_frame_faults(lambda x, y: picker.pixel(image, x, y))
            self.assertEqual([], [f for f in faults if "text" not in f])
            self.assertIn("no font with Chinese", picker.debug_log())
            # A second picker from the same directory runs too, and keeps no
            # log rather than cut the first one's short or write into it.
            log = picker.debug_log()
            second = self.start(session, directory=picker.directory)
            shown = lambda: any(is_viewable(session.screen, w)
                                for w in window_ids_of(second.process.pid, session.screen.env()))
            self.assertTrue(wait_until(shown, SETTLE, interval=1), "the second picker's window")
            time.sleep(2)
            self.assertIsNone(second.process.poll())
            self.assertTrue(picker.debug_log().startswith(log), "the first picker's log was cut or written over")
            self.assertEqual(1, picker.debug_log().count("Kelvaran 2D NOC 1.0"), "one engine writes the log")
            second.close()
            picker.click(*swatch_centre(35))
            picker.park_pointer()
            self.assertEqual(WHITE, picker.preview_becomes(WHITE, "windows-no-cjk-picked"))
            picker.click(*button_centre("close"))
            self.assertEqual(0, picker.wait_end())
        # Nor will a later session see this machine's fonts: the prefix's
        # registry names none.
        self.assertEqual([], fonts_outside_the_prefix())


if __name__ == "__main__":
    unittest.main()
