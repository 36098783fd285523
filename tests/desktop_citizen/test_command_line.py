"""The picker as a command: --help and --version without a display or an
engine, a wrong command line refused before any window, and --print, which
hands every copied colour to whoever reads the picker's standard output and
never lets that reader stop, kill or hold up the picker."""

import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import time
import unittest

from palette import SWATCH_COLOURS
from picker_pixels import button_centre, swatch_centre
from picker_session import Picker, press_return_on_box, start_picker, wait_for_first_frame
from vorhel_testing import PATIENCE, VirtualScreen, base_env, end_keepers, keepers_of, paste, program_copy, wait_until

PROGRAM = "vorhel-colour-picker"
BACKGROUND_JOB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "background_job.py")


def hex_of(rgb):
    """The eight digits the picker copies for an opaque colour."""
    red, green, blue = rgb
    return f"{blue:02X}{green:02X}{red:02X}FF"


def read_available(fd, timeout):
    """What arrives on fd within timeout seconds, up to its end."""
    data = b""
    deadline = time.monotonic() + timeout
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return data
        chunk = os.read(fd, 65536)
        if not chunk:
            return data
        data += chunk


def read_line(fd, timeout=PATIENCE):
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 1)
        if not chunk:
            break
        data += chunk
    return data.decode("ascii", "replace")


def copy_swatch(test, picker, order):
    """Picks a swatch, presses the copy button and waits for its box; returns
    the box, still open."""
    picker.click(*swatch_centre(order))
    picker.click(*button_centre("copy"))
    boxes = wait_until(picker.boxes, PATIENCE)
    test.assertTrue(boxes, "no box after the copy: the picker is stuck or gone")
    return boxes[0]


def close_box(test, picker, box):
    test.assertTrue(press_return_on_box(picker, box), "the box stayed open")


class Answers(unittest.TestCase):
    """--help and --version: standard output, status 0, no display and no
    engine needed (the executable alone in its directory)."""

    def setUp(self):
        self.directory = program_copy(None, executable=PROGRAM, with_page=False)
        self.addCleanup(shutil.rmtree, self.directory, True)

    def run_alone(self, *arguments):
        return subprocess.run([os.path.join(self.directory, PROGRAM), *arguments], env=base_env(None),
                              capture_output=True, text=True, timeout=PATIENCE)

    def test_help_and_version(self):
        for arguments, first_line in [(["--help"], "Usage: vorhel-colour-picker [--print]"),
                                      (["--print", "--help"], "Usage: vorhel-colour-picker [--print]"),
                                      (["stray", "--help"], "Usage: vorhel-colour-picker [--print]"),
                                      (["--version"], "vorhel-colour-picker 1.0.0"),
                                      (["--version", "--help"], "vorhel-colour-picker 1.0.0")]:
            with self.subTest(arguments=arguments):
                result = self.run_alone(*arguments)
                self.assertEqual((0, ""), (result.returncode, result.stderr))
                self.assertEqual(first_line, result.stdout.splitlines()[0])
        help_text = self.run_alone("--help").stdout
        for option in ("--print", "--help", "--version"):
            self.assertIn(option, help_text)
        self.assertEqual("vorhel-colour-picker 1.0.0\n", self.run_alone("--version").stdout)
        # Nothing of the engine ran: it would have started its log.
        self.assertNotIn("debug.txt", os.listdir(self.directory))

    def test_an_answer_that_cannot_be_written_is_a_failure(self):
        with open("/dev/full", "w") as full:
            result = subprocess.run([os.path.join(self.directory, PROGRAM), "--help"], env=base_env(None),
                                    stdout=full, stderr=subprocess.PIPE, text=True, timeout=PATIENCE)
        self.assertEqual(1, result.returncode)
        self.assertIn("No space left on device", result.stderr)


class WrongCommandLines(unittest.TestCase):
    def test_refused_with_one_line_and_status_2_before_any_window(self):
        # With a display there: a picker that took such a command line would
        # open its window and not end by itself.
        cases = [
            (["--bogus"], "unknown option '--bogus'"),
            (["-h"], "unknown option '-h'"),
            (["--help=yes"], "unknown option '--help=yes'"),
            (["colour"], "unexpected argument 'colour'"),
            (["--print", "colour"], "unexpected argument 'colour'"),
            (["--", "--help"], "unexpected argument '--help'"),
            (["--print", "--nope", "--help"], "unknown option '--nope'"),
            # Shown without what would move a terminal's cursor, and cut.
            (["--\x1b[2J"], "unknown option '--?[2J'"),
            (["-" + "x" * 100], "unknown option '-" + "x" * 63 + "...'"),
        ]
        with VirtualScreen(1024, 768) as screen:
            for arguments, message in cases:
                with self.subTest(arguments=arguments):
                    directory = program_copy(None, executable=PROGRAM)
                    self.addCleanup(shutil.rmtree, directory, True)
                    result = subprocess.run([os.path.join(directory, PROGRAM), *arguments], env=screen.env(),
                                            capture_output=True, text=True, timeout=PATIENCE)
                    self.assertEqual(2, result.returncode)
                    self.assertEqual("", result.stdout)
                    self.assertEqual([f"vorhel-colour-picker: {message} (try 'vorhel-colour-picker --help')"],
                                     result.stderr.splitlines())


class Print(unittest.TestCase):
    def setUp(self):
        self.screen = VirtualScreen(1920, 1080)
        self.screen.__enter__()
        self.addCleanup(self.screen.__exit__, None, None, None)
        self.addCleanup(end_keepers, self.screen.display)

    def clipboard(self):
        return paste(self.screen.env())

    def test_every_copy_is_a_line_at_once_and_the_output_ends_with_the_picker(self):
        picker = start_picker(self, self.screen, executable=PROGRAM, arguments=["--print"])
        fd = picker.process.stdout.fileno()
        for order in (1, 2):
            box = copy_swatch(self, picker, order)
            # Written as the copy is made, not once the box is closed.
            self.assertEqual(hex_of(SWATCH_COLOURS[order - 1]) + "\n", read_line(fd))
            close_box(self, picker, box)
            self.assertEqual(hex_of(SWATCH_COLOURS[order - 1]), self.clipboard())
        picker.click(*button_centre("close"))
        self.assertEqual(0, picker.wait_exit())
        # The keeper serves the last copy, and does not hold the output open:
        # `c=$(vorhel-colour-picker --print)` ends with the picker.
        self.assertTrue(keepers_of(self.screen.display))
        self.assertEqual(b"", read_available(fd, 5))

    def test_a_reader_that_goes_neither_stops_nor_kills_the_picker(self):
        picker = start_picker(self, self.screen, executable=PROGRAM, arguments=["--print"])
        picker.process.stdout.close()
        for order in (1, 2):
            close_box(self, picker, copy_swatch(self, picker, order))
            self.assertIsNone(picker.process.poll())
            self.assertEqual(hex_of(SWATCH_COLOURS[order - 1]), self.clipboard())
        picker.click(*button_centre("close"))
        self.assertEqual(0, picker.wait_exit())

    def test_a_full_pipe_that_nobody_reads_does_not_hold_the_picker_up(self):
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        os.set_blocking(write_end, False)
        filler = 0
        try:
            while True:
                filler += os.write(write_end, b"x" * 4096)
        except BlockingIOError:
            pass
        os.set_blocking(write_end, True)  # the picker is handed a blocking pipe
        try:
            picker = start_picker(self, self.screen, executable=PROGRAM, arguments=["--print"], stdout=write_end)
        finally:
            os.close(write_end)
        # The box shows: the copy did not wait for the pipe. Its line is
        # dropped, the clipboard has it.
        close_box(self, picker, copy_swatch(self, picker, 1))
        self.assertEqual(hex_of(SWATCH_COLOURS[0]), self.clipboard())
        drained = b""
        while len(drained) < filler:
            chunk = read_available(read_end, 2)
            if not chunk:
                break
            drained += chunk
        self.assertEqual(b"x" * filler, drained)
        # Once the reader reads again, the next copy reaches it.
        close_box(self, picker, copy_swatch(self, picker, 2))
        self.assertEqual(hex_of(SWATCH_COLOURS[1]) + "\n", read_line(read_end))
        picker.click(*button_centre("close"))
        self.assertEqual(0, picker.wait_exit())

    def test_a_background_job_of_a_terminal_that_stops_writers_is_not_stopped(self):
        # `vorhel-colour-picker --print &` in a terminal with `stty tostop`.
        terminal, other_end = pty.openpty()
        self.addCleanup(os.close, terminal)
        terminal_path = os.ttyname(other_end)
        os.close(other_end)
        picker = Picker(self.screen, executable=PROGRAM, arguments=["--print"],
                        launcher=[sys.executable, BACKGROUND_JOB, terminal_path])
        self.addCleanup(picker.close)
        shell = picker.process.stdout.fileno()
        picker.pid = int(read_line(shell))
        wait_for_first_frame(picker)
        # In the background: the copy is made, its line is dropped.
        close_box(self, picker, copy_swatch(self, picker, 1))
        self.assertEqual(hex_of(SWATCH_COLOURS[0]), self.clipboard())
        self.assertEqual(b"", read_available(terminal, 1))
        # In the foreground (`fg`), the next copy's line is written.
        os.kill(picker.process.pid, signal.SIGUSR1)
        close_box(self, picker, copy_swatch(self, picker, 2))
        self.assertEqual(hex_of(SWATCH_COLOURS[1]) + "\r\n", read_line(terminal))
        picker.click(*button_centre("close"))
        self.assertEqual(0, picker.wait_exit(), picker.process.stderr.read().decode(errors="replace")[-2000:])
        self.assertEqual(b"", read_available(shell, 1), "the job was stopped")


if __name__ == "__main__":
    unittest.main()
