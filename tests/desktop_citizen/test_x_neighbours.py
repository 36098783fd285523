"""Other X clients doing what any client may: asking for the clipboard into
no property or into an atom that does not exist, for a window that is gone,
and changing the root window's properties;
setting the picker's window properties (and the root window's) in a format
of their own choosing; and a FIFO where the engine keeps its log. After
each, the picker goes on, ends on SIGTERM and on its close button, and its
copy is still served, by the picker and then by the keeper. The real picker
with our engine, under a private Xvfb; the property reads are watched by
valgrind in the plain build (SDL, a library of its own, is not built with
the sanitizers)."""

import os
import re
import shutil
import signal
import stat
import unittest

from picker_session import Picker, press_return_on_box, start_picker
from vorhel_testing import (PATIENCE, PROGRAM_DIR, VirtualScreen, paste, program_copy, require_our_patch,
                            scratch_directory, wait_until)
from x_client import Connection

FIRST_SWATCH, FIRST_COLOUR = (530, 240), (255, 128, 128)
WHITE_SWATCH, WHITE = (670 + 20, 460 + 20), (255, 255, 255)
COPY = "8080FFFF"  # what copying the first swatch's colour puts on the clipboard
ENDINGS = ("SIGTERM", "close button")
NO_ATOM = 0x7FFFFFF
SANITIZED = "ASAN_OPTIONS" in os.environ


def sdl_memory_errors(log):
    """valgrind's reports of reads out of bounds, or of memory never
    written, in SDL's code (other libraries' own are not this test's): our
    libvorhel-sdl.so.0, or the system's libSDL2."""
    with open(log, encoding="utf-8", errors="replace") as file:
        blocks = re.split(r"\n==\d+== \n", file.read())
    return [block for block in blocks
            if ("Invalid read" in block or "uninitialised" in block)
            and ("libvorhel-sdl" in block or "libSDL2" in block)]


class XNeighbours(unittest.TestCase):

    def pick(self, picker, place, colour, name):
        picker.click(*place)
        picker.park_pointer()
        image = picker.settled_shot(name, lambda im: picker.pixel(im, 250, 250) == colour,
                                    timeout=PATIENCE * self.patience(picker))
        self.assertEqual(colour, picker.pixel(image, 250, 250), name)

    def copy(self, picker):
        self.pick(picker, FIRST_SWATCH, FIRST_COLOUR, "neighbours-copy")
        picker.click(585, 575)
        boxes = wait_until(picker.boxes, PATIENCE * self.patience(picker))
        self.assertEqual(1, len(boxes))
        self.assertTrue(press_return_on_box(picker, boxes[0], PATIENCE * self.patience(picker)))
        self.assertEqual(COPY, paste(picker.screen.env()))

    def goes_on_and_ends(self, picker, ending):
        """The picker still takes input and serves its copy, ends as asked,
        and its copy is served after it (by the keeper), to an old client
        too."""
        self.assertIsNone(picker.process.poll())
        self.pick(picker, WHITE_SWATCH, WHITE, "neighbours-after")
        self.assertEqual(COPY, paste(picker.screen.env()))
        if ending == "SIGTERM":
            picker.process.send_signal(signal.SIGTERM)
        else:
            picker.click(740, 575)
        self.assertEqual(0, picker.wait_exit(PATIENCE * self.patience(picker)))
        self.assertEqual(COPY, paste(picker.screen.env()))
        with Connection(picker.screen.display) as x:
            self.assertEqual((x.atom("UTF8_STRING"), COPY.encode()), x.ask_for_selection(property=None))

    def test_clipboard_requests_naming_no_property_or_a_bad_one_are_answered_or_refused(self):
        require_our_patch(self, "libsdl2/x11-clipboard-requests-of-others.patch")
        for ending in ENDINGS:
            with self.subTest(ending=ending), VirtualScreen(1920, 1080) as screen:
                picker = start_picker(self, screen)
                self.copy(picker)
                with Connection(screen.display) as x:
                    # An obsolete client names no property: the target is the
                    # property of the answer.
                    self.assertEqual((x.atom("UTF8_STRING"), COPY.encode()), x.ask_for_selection(property=None))
                    answered, targets = x.ask_for_selection(target="TARGETS", property=None)
                    self.assertEqual(x.atom("TARGETS"), answered)
                    self.assertTrue(targets)
                    # Neither target nor property: refused.
                    self.assertEqual((None, None), x.ask_for_selection(target=0, property=None))
                    # Requests no server checked: a property that is no atom,
                    # for a window of ours and for one that is gone.
                    x.send_selection_request(x.window(), NO_ATOM)
                    x.send_selection_request(x.gone_window(), NO_ATOM)
                    x.send_selection_request(x.gone_window(), 0, target="TARGETS")
                    self.assertEqual((x.atom("VORHEL_PASTE"), COPY.encode()),
                                     x.ask_for_selection(property="VORHEL_PASTE"))
                    # What it serves is its own: not a root window property
                    # that any client may change.
                    x.set_property(x.root(), "SDL_CUTBUFFER", "UTF8_STRING", 8, b"not the copy")
                self.goes_on_and_ends(picker, ending)

    @unittest.skipIf(SANITIZED, "valgrind watches the plain build")
    def test_properties_in_a_format_of_another_clients_choosing_are_not_read_past_their_end(self):
        require_our_patch(self, "libsdl2/x11-property-formats.patch")
        # Items of format 8 and 16 where SDL expects 32 (longs in Xlib's
        # buffer): on the root window before the picker starts (the work
        # area and the window manager's check), on its window while it runs
        # (the window's state and frame).
        for ending in ENDINGS:
            with self.subTest(ending=ending), VirtualScreen(1920, 1080) as screen:
                with Connection(screen.display) as x:
                    root = x.root()
                    x.set_property(root, "_NET_WORKAREA", "CARDINAL", 8, b"\x10" * 16)
                    x.set_property(root, "_NET_SUPPORTING_WM_CHECK", "WINDOW", 8, b"\x01\x02\x03\x04")
                log = os.path.join(self.scratch(), "valgrind.log")
                picker = self.start_slowly(screen, [
                    "valgrind", "--tool=memcheck", "--leak-check=no", "--track-origins=no",
                    f"--log-file={log}"])
                self.copy(picker)
                with Connection(screen.display) as x:
                    for format, data in ((8, b"\x01" * 64), (16, [1] * 32), (8, b"")):
                        x.set_property(picker.window, "_NET_WM_STATE", "ATOM", format, data)
                    x.set_property(picker.window, "_NET_FRAME_EXTENTS", "CARDINAL", 8, b"\x05\x05\x05\x05")
                    x.set_property(picker.window, "_NET_FRAME_EXTENTS", "CARDINAL", 16, [5, 5, 5, 5])
                self.goes_on_and_ends(picker, ending)
                self.assertEqual([], sdl_memory_errors(log))

    def test_a_fifo_named_debug_txt_neither_holds_the_picker_back_nor_takes_its_log(self):
        # With no reader (its open would wait for one for ever), and with a
        # reader that would take whatever is written.
        for ending, reader in zip(ENDINGS, (False, True)):
            with self.subTest(ending=ending, reader=reader), VirtualScreen(1920, 1080) as screen:
                directory = program_copy(PROGRAM_DIR, executable="vorhel-colour-picker")
                self.addCleanup(shutil.rmtree, directory, True)
                fifo = os.path.join(directory, "debug.txt")
                os.mkfifo(fifo)
                if reader:
                    reading = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                    self.addCleanup(os.close, reading)
                picker = start_picker(self, screen, program=os.path.join(directory, "vorhel-colour-picker"))
                self.copy(picker)
                self.goes_on_and_ends(picker, ending)
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
                if reader:
                    self.assertEqual(b"", os.read(reading, 4096))

    def start_slowly(self, screen, launcher):
        """As start_picker, for a picker that valgrind runs many times slower."""
        picker = Picker(screen, launcher=launcher)
        picker.patience = 10
        self.addCleanup(picker.close)
        picker.wait_for_window(PATIENCE * picker.patience)
        picker.park_pointer()
        first = picker.settled_shot("neighbours-first-frame", lambda im: picker.pixel(im, *FIRST_SWATCH) == FIRST_COLOUR,
                                    timeout=PATIENCE * picker.patience)
        self.assertEqual(FIRST_COLOUR, picker.pixel(first, *FIRST_SWATCH))
        return picker

    @staticmethod
    def patience(picker):
        """How many times longer than usual the picker may take."""
        return getattr(picker, "patience", 1)

    def scratch(self):
        path = scratch_directory(self, "vorhel-neighbours-")
        return path


if __name__ == "__main__":
    unittest.main()
