"""The picker on a HiDPI screen: a 3840 by 2160 Xvfb whose X resources say
Xft.dpi: 192, that is, a desktop scale of 2. The window is 1600 by 1200
device pixels, centred by that size; everything in it is drawn at twice the
size, crisp, text rendered at its device size rather than enlarged; and the
program still sees its 800 by 600 drawing space and mouse coordinates.

And with an Xft.dpi past the sane range, or one that is no plain decimal
number, or one whose scale would not fit the screen: the window stays on
the screen, and the picker's boxes and its window are at one scale."""

import os
import subprocess
import unittest

from picker_pixels import is_yellow
from picker_session import Picker, press_return_on_box, start_picker, window_geometry, xdotool
from vorhel_testing import PATIENCE, VirtualScreen, wait_until

BLACK, WHITE, RED = (0, 0, 0), (255, 255, 255), (255, 0, 0)
FIRST_SWATCH = (255, 128, 128)


class HiDpi(unittest.TestCase):

    def test_scale_two(self):
        with VirtualScreen(3840, 2160) as screen:
            subprocess.run(["xrdb", "-merge"], input="Xft.dpi: 192\n", text=True, env=screen.env(), check=True)
            picker = Picker(screen, scale=2)
            self.addCleanup(picker.close)
            picker.wait_for_window()
            picker.park_pointer()
            self.assertEqual((1120, 480, 1600, 1200), window_geometry(screen, picker.window))
            with open(os.path.join(picker.directory, "debug.txt"), encoding="utf-8") as file:
                log = file.read()
            self.assertIn("800x600 drawing pixels at scale 2", log)

            image = picker.settled_shot("hidpi-scale-2", lambda im: picker.pixel(im, 530, 240) == FIRST_SWATCH)
            device = lambda x, y: image.pixel(1120 + x, 480 + y)
            # The preview's outline (drawing pixel 15) is exactly two device
            # pixels wide, its fill begins at 32.
            for x, colour in [(29, BLACK), (30, WHITE), (31, WHITE), (32, BLACK)]:
                self.assertEqual(colour, device(x, 500), x)
            # The swatch grid: between columns 1 and 2 the outlines of both
            # (drawing pixels 549 and 550) cover device pixels 1098 to 1101.
            for x, colour in [(1097, FIRST_SWATCH), (1098, WHITE), (1101, WHITE), (1102, (255, 255, 128))]:
                self.assertEqual(colour, device(x, 470), x)

            # The red readout (drawing 550,30): its text is about 32 device
            # pixels high, and rendered at that size: an enlarged 16-pixel
            # text would be made of whole 2 by 2 blocks.
            box = [(x, y) for y in range(56, 110) for x in range(1096, 1400)]
            ink_rows = {y for x, y in box if is_yellow(device(x, y))}
            self.assertGreaterEqual(max(ink_rows) - min(ink_rows) + 1, 24)
            blocks = [(x, y) for x in range(1096, 1400, 2) for y in range(56, 110, 2)]
            uneven = sum(1 for x, y in blocks
                         if len({device(x, y), device(x + 1, y), device(x, y + 1), device(x + 1, y + 1)}) > 1)
            self.assertGreater(uneven, 40)

            # The mouse at drawing pixel (530, 240): the hover square of
            # swatch 1, 80 by 80 drawing pixels from (490, 200), outlined.
            picker.move(530, 240)
            image = picker.settled_shot("hidpi-hover", lambda im: picker.pixel(im, 495, 205) == FIRST_SWATCH)
            device = lambda x, y: image.pixel(1120 + x, 480 + y)
            for x, colour in [(979, BLACK), (980, WHITE), (981, WHITE), (982, FIRST_SWATCH)]:
                self.assertEqual(colour, device(x, 480), x)
            self.assertEqual(FIRST_SWATCH, device(1137, 557))
            self.assertEqual(WHITE, device(1138, 558))

            # A click picks it.
            picker.click(530, 240)
            picker.park_pointer()
            image = picker.settled_shot("hidpi-picked", lambda im: picker.pixel(im, 250, 250) == FIRST_SWATCH)
            self.assertEqual(FIRST_SWATCH, picker.pixel(image, 250, 250))

            # The keyboard focus ring, at twice the size: around the close
            # button (drawing 690..790), red, device 1374..1377 across.
            xdotool(screen, "key", "--window", picker.window, "Tab")
            image = picker.settled_shot("hidpi-focus", lambda im: picker.pixel(im, 687, 575) == RED)
            device = lambda x, y: image.pixel(1120 + x, 480 + y)
            for x in range(1374, 1378):
                self.assertEqual(RED, device(x, 1150), x)
            self.assertNotEqual(RED, device(1373, 1150))
            self.assertNotEqual(RED, device(1378, 1150))

            picker.click(740, 575)
            self.assertEqual(0, picker.wait_exit())



class OddDpi(unittest.TestCase):

    def run_picker(self, screen, dpi, scale):
        """The picker's window and its copy box, (x, y, width, height) each,
        under an Xft.dpi (None: none at all); scale: the one it must show."""
        resources = "" if dpi is None else f"Xft.dpi: {dpi}\n"
        subprocess.run(["xrdb", "-load"], input=resources, text=True, env=screen.env(), check=True)
        picker = start_picker(self, screen, scale=scale)
        try:
            window = window_geometry(screen, picker.window)
            with open(os.path.join(picker.directory, "debug.txt"), encoding="utf-8") as file:
                self.assertIn(f"800x600 drawing pixels at scale {scale}", file.read())
            picker.click(585, 575)  # copy: a box says it was copied
            boxes = wait_until(picker.boxes, PATIENCE)
            self.assertTrue(boxes, "no box")
            box = window_geometry(screen, boxes[0])
            self.assertTrue(press_return_on_box(picker, boxes[0]))
            return window, box
        finally:
            picker.close()

    def test_the_window_stays_on_the_screen_and_the_box_at_its_scale(self):
        with VirtualScreen(1920, 1080) as screen:
            _, plain_box = self.run_picker(screen, None, 1)
            # Too large, not decimal, or a scale whose window would not fit.
            for dpi in ("768", "1e9", "1e300", "0x180", "384"):
                with self.subTest(dpi=dpi):
                    (x, y, width, height), box = self.run_picker(screen, dpi, 1)
                    self.assertEqual((800, 600), (width, height))
                    self.assertTrue(0 <= x and x + width <= 1920 and 0 <= y and y + height <= 1080, (x, y))
                    self.assertEqual(plain_box[2:], box[2:], "the box at the window's scale")


if __name__ == "__main__":
    unittest.main()
