"""The three buttons: copy (clipboard text and box), close, learn more."""

import os
import struct
import unittest

from program_model import CHANNELS, copy_click_lines, frame_routine_lines, learn_more_click_lines
from recorded_run import BUILD_DIR, HANG_GUARD, PLATFORM, RecordedRun, box, f32, wait_until
from vorhel_testing import scratch_directory, write_opener

COPIED = box(64, "复制颜色", "已复制到剪贴板！")
COPY_FAILED = box(16, "复制颜色", "复制失败：无法写入剪贴板。")
CLIPBOARD_FAULT = os.path.join(BUILD_DIR, "contract", "libvorhel_clipboard_fault.so")


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path) as file:
        return file.read().splitlines()


def packed_bytes_text(packed):
    """The packed value's bytes, least significant first, as 8 hex digits."""
    return struct.pack("<i", packed).hex().upper()


class CopyTest(unittest.TestCase):
    # bar values -> channels, and the clipboard under the recording engine's
    # packing (bytes red, blue, alpha, green; ours would give blue, green, red, alpha)
    CASES = [
        (("18", "52", "86"), "1256FF34"),
        (("0", "10", "255"), "00FFFF0A"),
        (("254.99", "0.99", "127.9"), "FE7FFF00"),
        (("255", "255", "255"), "FFFFFFFF"),
        (("0", "0", "0"), "0000FF00"),
    ]

    def test_clipboard_text_and_confirmation_for_several_colours(self):
        # Case n: frame 2n - 1 sets the bars and clicks the copy button; frame
        # 2n holds while the clipboard is read from outside.
        lines = [f"frames {2 * len(self.CASES) + 1}"]
        for n, (values, _) in enumerate(self.CASES, start=1):
            lines += [f"frame {2 * n - 1} value {id} {v}" for id, v in zip(CHANNELS, values)]
            lines += [f"frame {2 * n - 1} click 109", f"frame {2 * n} hold"]
        with RecordedRun("\n".join(lines)) as run:
            run.start()
            for n, (values, text) in enumerate(self.CASES, start=1):
                with self.subTest(values=values):
                    run.wait_for_hold(2 * n)
                    trace = run.trace
                    bars = {id: f32(float(v)) for id, v in zip(CHANNELS, values)}
                    self.assertEqual(frame_routine_lines(clicks=[copy_click_lines(bars)]),
                                     trace.lines_of(frame=2 * n - 1, inside="frame"))
                    packed = trace.calls("Tool_ARGB", frame=2 * n - 1, inside="click 109")[0].result
                    self.assertEqual(text, packed_bytes_text(packed))
                    self.assertEqual(text.encode(), run.clipboard())
                    self.assertEqual([COPIED] * n, run.log.boxes)
                run.release(2 * n)
            run.wait()
        self.assertEqual(0, run.returncode)

    def test_a_refused_clipboard_is_reported_instead_of_confirmed(self):
        # Either step the program checks may fail: setting the text, or X
        # naming an owner of the clipboard afterwards (clipboard_fault.cpp).
        if PLATFORM == "windows":
            self.skipTest("the fault is preloaded into the Linux build; under Wine another program "
                          "holds the clipboard open instead (tests/wine/test_windows.py)")
        for fault in ("set", "owner"):
            env = {"LD_PRELOAD": CLIPBOARD_FAULT, "VORHEL_CLIPBOARD_FAULT": fault}
            with self.subTest(fault=fault), RecordedRun("frames 2\nframe 1 click 109", env=env) as run:
                run.wait()
                self.assertEqual([COPY_FAILED], run.log.boxes)
                self.assertIn("leave click 109 -> 1", run.trace.lines)
                self.assertIn("frame 2", run.trace.lines, "the run goes on")
                self.assertEqual(0, run.returncode)


class CloseTest(unittest.TestCase):

    def test_close_stops_once_and_ends_inside_the_loop(self):
        with RecordedRun("frames 5\nframe 2 click 100") as run:
            run.wait()
        self.assertEqual(0, run.returncode)
        lines = run.trace.lines
        self.assertEqual(["enter click 100", "System_KV2DStop"], lines[-2:], "nothing after the stop")
        self.assertEqual(1, lines.count("System_KV2DStop"))
        self.assertNotIn("frame 3", lines)
        self.assertEqual([1], run.log.exit_routines)
        self.assertEqual([], run.log.boxes)


class LearnMoreTest(unittest.TestCase):

    def setUp(self):
        self.opener_dir = scratch_directory(self, "vorhel-opener-")

    def stand_in_opener(self):
        record = os.path.join(self.opener_dir, "opened")
        bin_dir = os.path.join(self.opener_dir, "bin")
        os.mkdir(bin_dir)
        write_opener(bin_dir, record, note='"$*"')
        return bin_dir, record

    def test_each_click_opens_the_page_beside_the_program(self):
        bin_dir, record = self.stand_in_opener()
        env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
        with RecordedRun("frames 3\nframe 1 click 108\nframe 2 click 108", env=env) as run:
            run.wait()
            page = run.opened_page("engine.html")
            wait_until(lambda: len(lines_of(record)) >= 2, HANG_GUARD)
            self.assertEqual([page, page], lines_of(record))
        for frame in (1, 2):
            self.assertEqual(frame_routine_lines(clicks=[learn_more_click_lines()]),
                             run.trace.lines_of(frame=frame, inside="frame"))
        self.assertEqual(0, run.returncode)
        self.assertEqual([], run.log.boxes)

    def test_no_opener_changes_nothing(self):
        empty = os.path.join(self.opener_dir, "empty")
        os.mkdir(empty)
        with RecordedRun("frames 3\nframe 1 click 108", env={"PATH": empty}) as run:
            run.wait()
        self.assertEqual(frame_routine_lines(clicks=[learn_more_click_lines()]),
                         run.trace.lines_of(frame=1, inside="frame"))
        self.assertIn("frame 3", run.trace.lines, "the run goes on")
        self.assertEqual("System_KV2DStop", run.trace.names()[-1])
        self.assertEqual(0, run.returncode)
        self.assertEqual([], run.log.boxes)


if __name__ == "__main__":
    unittest.main()
