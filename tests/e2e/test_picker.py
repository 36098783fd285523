"""The picker as a person uses it: the real program with our engine under a
private Xvfb, the mouse and keys through xdotool, what shows read back from
screenshots at known places. Every screenshot is kept under
<build>/test-artefacts/."""

import os
import signal
import subprocess
import time
import unittest
from unittest import mock

from picker_session import Picker, is_viewable, press_return_on_box, start_picker, window_geometry, window_name, xdotool
from picker_pixels import (BLACK, SWATCH_COLOURS, WHITE, first_frame_faults, hover_faults, near, readout_pixels,
                           swatch_centre)
from vorhel_testing import (KEEPER, PATIENCE, VirtualScreen, end_keepers, keepers_of, mapped_files, paste, read_text,
                            scratch_directory, wait_until, window_ids_of, write_opener)

# The palette in drawing order: red, green, blue.
SWATCHES = SWATCH_COLOURS


class PickerTest(unittest.TestCase):
    def start(self, screen, **kwargs):
        return start_picker(self, screen, **kwargs)

    def test_first_frame(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen)
            image = picker.settled_shot("first-frame", lambda im: near(picker.pixel(im, 530, 240), SWATCHES[0]))
            self.assertEqual(picker.origin, (560, 240))
            self.assertEqual([], first_frame_faults(lambda x, y: picker.pixel(image, x, y)))

    def test_hover_and_pick(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen)
            picker.move(530, 240)
            image = picker.settled_shot("hover-530-240", lambda im: near(picker.pixel(im, 495, 205), SWATCHES[0]))
            # The 80 by 80 enlarged square from (490, 200), outlined in white.
            self.assertEqual([], hover_faults(lambda x, y: picker.pixel(image, x, y)))
            self.assertEqual(picker.pixel(image, 250, 250), BLACK)  # nothing picked yet

            # White (255, 255, 255) first, to learn how "255" looks on each line.
            picker.click(*swatch_centre(35))
            picker.park_pointer()
            white = picker.settled_shot("picked-white", lambda im: near(picker.pixel(im, 250, 250), WHITE))
            red_255 = readout_pixels(lambda x, y: picker.pixel(white, x, y), "red")

            picker.click(530, 240)
            picker.park_pointer()
            image = picker.settled_shot("picked-1", lambda im: near(picker.pixel(im, 250, 250), (255, 128, 128)))
            self.assertTrue(near(picker.pixel(image, 250, 250), (255, 128, 128)))
            readout = lambda im, channel: readout_pixels(lambda x, y: picker.pixel(im, x, y), channel)
            self.assertEqual(readout(image, "red"), red_255)
            self.assertNotEqual(readout(image, "green"), readout(white, "green"))

    def test_a_click_made_while_the_picker_is_busy_still_picks(self):
        # The picker is held still while a swatch is clicked and the pointer
        # leaves: the press, the release and the leaving all wait for it.
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen)
            picker.process.send_signal(signal.SIGSTOP)
            try:
                picker.click(*swatch_centre(35))
                picker.park_pointer()
            finally:
                picker.process.send_signal(signal.SIGCONT)
            below_the_grid = (690, 515)  # inside the enlarged swatch 35 only
            image = picker.settled_shot("picked-while-busy", lambda im: picker.pixel(im, 250, 250) == WHITE
                                        and picker.pixel(im, *below_the_grid) == BLACK)
            self.assertEqual(picker.pixel(image, 250, 250), WHITE)
            self.assertEqual(picker.pixel(image, *below_the_grid), BLACK)  # and it saw the pointer go

    def test_scroll_bar_drag_and_track_click(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen)
            picker.drag(552, 70, 790, 70)
            picker.park_pointer()
            image = picker.settled_shot("red-dragged", lambda im: near(picker.pixel(im, 250, 250), (255, 0, 0)))
            self.assertTrue(near(picker.pixel(image, 250, 250), (255, 0, 0)))
            picker.click(551, 70)
            picker.park_pointer()
            image = picker.settled_shot("red-track-left", lambda im: picker.pixel(im, 250, 250) == BLACK)
            self.assertEqual(picker.pixel(image, 250, 250), BLACK)

    def copy_first_swatch(self, picker):
        """Picks swatch 1 and copies it; returns the clipboard's reader."""
        picker.click(530, 240)
        picker.park_pointer()
        picker.settled_shot("before-copy", lambda im: near(picker.pixel(im, 250, 250), (255, 128, 128)))
        picker.click(585, 575)
        boxes = wait_until(picker.boxes, PATIENCE)
        self.assertEqual(len(boxes), 1)
        self.assertEqual(window_name(picker.screen, boxes[0]), "复制颜色")
        picker.screen.screenshot("copy-box")
        self.assertTrue(press_return_on_box(picker, boxes[0]))
        clipboard = lambda: paste(picker.screen.env())
        self.assertEqual(clipboard(), "8080FFFF")
        return clipboard

    def test_copy_box_and_clipboard_outlive_the_picker(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen)
            clipboard = self.copy_first_swatch(picker)
            picker.click(740, 575)
            self.assertEqual(picker.wait_exit(), 0)
            try:
                self.assertEqual(wait_until(lambda: clipboard() == "8080FFFF", PATIENCE) and clipboard(), "8080FFFF")
                # The keeper, a program of its own, holds nothing of the
                # picker: not its directory, not its executable or libraries
                # (which can then be replaced), not its window's shared memory.
                keepers = keepers_of(screen.display)
                self.assertEqual(len(keepers), 1)
                self.assertEqual(os.readlink(f"/proc/{keepers[0]}/cwd"), "/")
                keeper = os.path.join(picker.directory, KEEPER)
                mapped = mapped_files(keepers[0])
                self.assertIn(keeper, mapped)
                held = [m for m in mapped if (m.startswith(picker.directory) and m != keeper) or "SDL" in m
                        or "SYSV" in m or "Kelvaran" in m]
                self.assertEqual(held, [], mapped)
            finally:
                end_keepers(screen.display)

    def test_sighup_and_sigquit_end_it_as_sigterm_does_and_the_copy_stays(self):
        # As when the terminal that started the picker closes. SIGPIPE, by
        # the way, ends nothing.
        for number in (signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=number.name), VirtualScreen(1920, 1080) as screen:
                picker = self.start(screen)
                clipboard = self.copy_first_swatch(picker)
                picker.process.send_signal(signal.SIGPIPE)
                picker.click(670, 240)  # swatch 36, and drawn: it is still there
                picker.park_pointer()
                shown = picker.settled_shot("after-sigpipe", lambda im: not near(picker.pixel(im, 250, 250),
                                                                                 (255, 128, 128)))
                self.assertFalse(near(picker.pixel(shown, 250, 250), (255, 128, 128)))
                picker.process.send_signal(number)
                try:
                    self.assertEqual(0, picker.wait_exit())
                    self.assertEqual(clipboard(), "8080FFFF")
                    self.assertEqual(len(keepers_of(screen.display)), 1)
                finally:
                    end_keepers(screen.display)

    def test_learn_more_hands_the_page_to_the_opener_every_time(self):
        stand_in = scratch_directory(self, "vorhel-opener-")
        record = os.path.join(stand_in, "opened.txt")
        write_opener(stand_in, record)
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen, path_prefix=stand_in)
            for count in (1, 2):
                picker.click(80, 575)
                picker.park_pointer()
                self.assertTrue(wait_until(lambda: len(read_text(record).splitlines()) == count, PATIENCE))
            page = os.path.join(picker.directory, "engine.html")
            self.assertEqual(read_text(record).splitlines(), [page, page])
            self.assertIsNone(picker.process.poll())

    def test_the_opener_gets_the_environment_the_picker_was_given(self):
        # The picker changes its environment for a moment while it starts;
        # what it starts later must see the user's, set or not.
        stand_in = scratch_directory(self, "vorhel-opener-")
        record = os.path.join(stand_in, "seen.txt")
        write_opener(stand_in, record, note='"${XCOMPOSEFILE-unset}"')
        with VirtualScreen(1920, 1080) as screen, mock.patch.dict(os.environ):
            os.environ.pop("XCOMPOSEFILE", None)
            for given, count in (("/home/someone/.XCompose", 1), (None, 2)):
                extra = {"XCOMPOSEFILE": given} if given else {}
                picker = self.start(screen, path_prefix=stand_in, extra_env=extra)
                picker.click(80, 575)
                self.assertTrue(wait_until(lambda: len(read_text(record).splitlines()) == count, PATIENCE))
                picker.close()
            self.assertEqual(read_text(record).splitlines(), ["/home/someone/.XCompose", "unset"])

    def test_the_opener_holds_none_of_the_pickers_files(self):
        # What the opener holds open, the browser it starts holds too, for as
        # long as it runs: the picker's log above all.
        stand_in = scratch_directory(self, "vorhel-opener-")
        record = os.path.join(stand_in, "opened.txt")
        listing = os.path.join(stand_in, "descriptors.txt")
        # The opener becomes ls, which lists what it was handed (and the
        # directory it reads for that).
        write_opener(stand_in, record, then=f'exec ls -l /proc/self/fd > "{listing}"')
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen, path_prefix=stand_in)
            picker.click(80, 575)
            self.assertTrue(wait_until(lambda: read_text(listing).endswith("\n"), PATIENCE))
            self.assertIn("debug.txt", os.listdir(picker.directory))
        held = {}
        for line in read_text(listing).splitlines():
            if " -> " in line:
                name, target = line.split(" -> ", 1)
                held[name.split()[-1]] = target
        self.assertEqual((held["0"], held["1"], held["2"]), ("/dev/null", listing, "/dev/null"))
        self.assertEqual({}, {fd: target for fd, target in held.items()
                              if fd not in ("0", "1", "2") and not target.endswith("/fd")}, held)

    def test_close_button_and_escape_end_with_zero(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = self.start(screen)
            picker.click(740, 575)
            self.assertEqual(picker.wait_exit(), 0)
            picker = self.start(screen)
            xdotool(screen, "keydown", "--window", picker.window, "Escape")
            xdotool(screen, "keyup", "Escape")
            self.assertEqual(picker.wait_exit(), 0)

    def test_sigterm_and_sigint_end_it_as_the_close_button_does(self):
        # As when the session ends. Sent while the picker is busy with the
        # pointer, when a signal can come between its looking for input and
        # its going to sleep.
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name), VirtualScreen(1920, 1080) as screen:
                picker = self.start(screen)
                for x in (530, 570, 610):
                    picker.move(x, 240)
                picker.process.send_signal(number)
                self.assertEqual(0, picker.wait_exit())

    def test_window_manager_close_box_no_maximize_no_resize(self):
        with VirtualScreen(1920, 1080, window_manager=True) as screen:
            picker = self.start(screen)
            actions = subprocess.run(["xprop", "-id", str(picker.window), "_NET_WM_ALLOWED_ACTIONS"],
                                     env=screen.env(), capture_output=True, text=True).stdout
            self.assertIn("_NET_WM_ACTION_CLOSE", actions)
            self.assertIn("_NET_WM_ACTION_MINIMIZE", actions)
            self.assertIn("_NET_WM_ACTION_MOVE", actions)
            for absent in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"):
                self.assertNotIn(absent, actions)
            x, y, width, height = window_geometry(screen, picker.window)
            self.assertEqual((width, height), (800, 600))
            screen.screenshot("window-manager")
            # The close box sits at the right end of the title bar.
            extents = subprocess.run(["xprop", "-id", str(picker.window), "_NET_FRAME_EXTENTS"],
                                     env=screen.env(), capture_output=True, text=True).stdout
            left, right, top, bottom = [int(v) for v in extents.split("=")[1].split(",")]
            xdotool(screen, "mousemove", x + width + right - 2 - top // 2, y - top // 2)
            xdotool(screen, "click", 1)
            self.assertEqual(picker.wait_exit(), 0)

    def test_missing_engine_shows_a_readable_fatal_box(self):
        with VirtualScreen(1920, 1080) as screen:
            picker = Picker(screen, engine_dir=None)
            self.addCleanup(picker.close)
            boxes = wait_until(lambda: [w for w in window_ids_of(picker.process.pid, screen.env())
                                        if is_viewable(screen, w)], 15)
            self.assertEqual(len(boxes), 1)
            box = boxes[0]
            image = screen.screenshot("fatal-box")
            bx, by, bw, bh = window_geometry(screen, box)
            pixels = [image.pixel(x, y) for x in range(bx, bx + bw) for y in range(by, by + bh)]
            self.assertGreater(sum(1 for p in pixels if p[0] > 160 and p[1] < 90 and p[2] < 90), 50)  # error icon
            self.assertGreater(sum(1 for p in pixels if max(p) < 110), 200)  # text
            self.assertTrue(press_return_on_box(picker, box))
            self.assertEqual(picker.wait_exit(), 255)


if __name__ == "__main__":
    unittest.main()
