"""The font chosen for a face name, remembered between runs: a second start
does not start fontconfig, and a remembered choice is not trusted once
anything fontconfig's answer depends on has changed, or when the cache is
damaged or cannot be written. Whatever stands in the cache's place, the
picker starts as it always does."""

import os
import subprocess
import unittest

from picker_session import start_picker
from vorhel_testing import BUILD_DIR, VirtualScreen, memory_kib, scratch_directory

FONT_PROBE = os.environ.get("VORHEL_PROBE", "")
FACE = "黑体"  # the face the picker's engine asks for
# The tests' fonts (tests/test_fonts.cmake): a folder for each kind.
TEST_FONTS = os.environ.get("VORHEL_TEST_FONTS", "")


def font_folders():
    return [os.path.join(TEST_FONTS, kind) for kind in ("latin", "chinese")]


def chinese_font():
    folder = os.path.join(TEST_FONTS, "chinese")
    return os.path.realpath(os.path.join(folder, os.listdir(folder)[0]))


def with_chosen_font(cache_text, font):
    """A cache's text with the font file of its remembered choice swapped for font."""
    choice = next(line for line in cache_text.splitlines() if line.startswith("choice "))
    return cache_text.replace(choice, choice.replace(choice.split(" ", 4)[4], font))


@unittest.skipUnless(FONT_PROBE, "VORHEL_PROBE names the probe program")
class FontChoices(unittest.TestCase):

    def setUp(self):
        self.work = scratch_directory(self, "vorhel-fonts-")
        self.env = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.work, "cache"))
        for name in ("FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "LD_LIBRARY_PATH"):
            self.env.pop(name, None)
        # The tests' fonts, with a fontconfig cache of this test's own: what
        # the remembered choices watch changes only when the test changes it.
        # The cache is made first, as on any desktop (fontconfig maps it when
        # it starts, which is how the probe sees the start).
        self.config(self.our_fonts())
        self.ask(XDG_CACHE_HOME=os.path.join(self.work, "making-fontconfig-cache"))

    def our_fonts(self):
        return "".join(f"<dir>{folder}</dir>" for folder in font_folders()) + \
            f"<cachedir>{os.path.join(self.work, 'fc-cache')}</cachedir>"

    def ask(self, face=FACE, **changes):
        env = dict(self.env, **changes)
        result = subprocess.run([FONT_PROBE, face], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        answer = {}
        for line in result.stdout.splitlines():
            key, _, value = line.partition(" ")
            answer[key] = value
        return answer

    def config(self, body):
        """A fontconfig configuration of our own, in a directory of its own."""
        directory = os.path.join(self.work, "config")
        os.makedirs(directory, exist_ok=True)
        path = os.path.join(directory, "fonts.conf")
        with open(path, "w") as conf:
            conf.write(f'<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>{body}</fontconfig>\n')
        self.env["FONTCONFIG_FILE"] = path
        return path

    def test_a_second_start_does_not_start_fontconfig(self):
        first = self.ask()
        self.assertEqual((first["remembered-before"], first["remembered"], first["fontconfig-loaded"],
                          first["fontconfig-started"]), ("0", "0", "1", "1"))
        second = self.ask()
        self.assertEqual((second["remembered-before"], second["remembered"], second["fontconfig-loaded"],
                          second["fontconfig-started"]), ("1", "1", "0", "0"))
        self.assertEqual(second["font"], first["font"])
        # Another face is asked for, and both are remembered from then on.
        self.assertEqual(self.ask("sans-serif")["remembered"], "0")
        self.assertEqual(self.ask("sans-serif")["remembered"], "1")
        self.assertEqual(self.ask()["font"], first["font"])

    def test_any_change_fontconfig_depends_on_makes_it_ask_again(self):
        conf = self.config(self.our_fonts())
        beside = os.path.join(os.path.dirname(conf), "extra.conf")

        def touch_the_configuration():
            stat = os.stat(conf)
            os.utime(conf, ns=(stat.st_atime_ns, stat.st_mtime_ns + 1_000_000_000))

        def add_a_file_beside_it():
            with open(beside, "w") as extra:
                extra.write("")

        def point_fontconfig_elsewhere():
            self.env["FONTCONFIG_PATH"] = self.work

        def point_the_loader_elsewhere():
            self.env["LD_LIBRARY_PATH"] = self.work

        for change in (touch_the_configuration, add_a_file_beside_it, point_fontconfig_elsewhere,
                       point_the_loader_elsewhere):
            with self.subTest(change=change.__name__):
                self.ask()
                self.assertEqual(self.ask()["remembered"], "1")
                change()
                answer = self.ask()
                self.assertEqual((answer["remembered-before"], answer["remembered"], answer["fontconfig-started"]),
                                 ("0", "0", "1"))
                self.assertEqual(self.ask()["remembered"], "1")

    def test_a_font_that_went_away_is_not_given(self):
        font = chinese_font()
        fonts = os.path.join(self.work, "fonts")
        os.makedirs(fonts)
        link = os.path.join(fonts, "chinese" + os.path.splitext(font)[1])
        os.symlink(font, link)
        self.config(f"<dir>{fonts}</dir><cachedir>{os.path.join(self.work, 'fc-cache')}</cachedir>")
        self.assertEqual(self.ask()["font"].split(" ", 2)[2], link)
        self.assertEqual(self.ask()["remembered"], "1")
        os.unlink(link)
        answer = self.ask()
        self.assertEqual(answer["remembered"], "0")
        self.assertNotIn(link, answer["font"])

    def test_a_damaged_or_unwritable_cache_is_not_trusted(self):
        first = self.ask()
        cache = os.path.join(self.env["XDG_CACHE_HOME"], "vorhel-colour-picker", "font-choices")
        with open(cache) as file:
            whole = file.read()
        # As an older picker wrote it: the version alone, without the file
        # of the fontconfig that answered.
        version = next(line for line in whole.splitlines() if line.startswith("version "))
        for damaged in (whole[: whole.rindex("end\n")], "choice 00 0 1 /etc/passwd\nend\n",
                        whole.replace("choice ", "choice zz ", 1) + "garbage\n", "",
                        whole.replace(version, version.split(" ")[0] + " " + version.split(" ")[1])):
            with self.subTest(damaged=damaged[-30:]):
                with open(cache, "w") as file:
                    file.write(damaged)
                answer = self.ask()
                self.assertEqual((answer["remembered"], answer["font"]), ("0", first["font"]))
                self.assertEqual(self.ask()["remembered"], "1")  # written anew
        # The cache's place is taken by a file: nothing is remembered, and
        # the font is still found.
        blocked = os.path.join(self.work, "not-a-directory")
        with open(blocked, "w") as file:
            file.write("")
        self.env["XDG_CACHE_HOME"] = blocked
        for _ in range(2):
            answer = self.ask()
            self.assertEqual((answer["remembered"], answer["font"]), ("0", first["font"]))

    def cache_file(self):
        return os.path.join(self.env["XDG_CACHE_HOME"], "vorhel-colour-picker", "font-choices")

    def test_a_remembered_font_counts_only_while_its_own_file_is_stamped_and_unchanged(self):
        first = self.ask()
        font = first["font"].split(" ", 2)[2]
        with open(self.cache_file()) as file:
            whole = file.read()
        fifo = os.path.join(self.work, "font.ttc")
        os.mkfifo(fifo)
        stamp = next(line for line in whole.splitlines() if line.startswith("stamp ") and line.endswith(" " + font))
        unstamped = with_chosen_font(whole, fifo)
        # Stamped with the state a regular file had: the FIFO is not that.
        stamped_as_the_font = unstamped.replace(stamp, stamp + "\n" + stamp.replace(font, fifo))
        for name, text in (("unstamped", unstamped), ("stamped as another file", stamped_as_the_font)):
            with self.subTest(name):
                with open(self.cache_file(), "w") as file:
                    file.write(text)
                answer = self.ask()
                self.assertEqual((answer["remembered"], answer["font"]), ("0", first["font"]))

    def test_what_is_written_is_read_back(self):
        font = self.ask()["font"].split(" ", 2)[2]
        # A named instance of a variable font: instance 3 of face 1.
        named_instance = (3 << 16) | 1
        subprocess.run([FONT_PROBE, "--remember", FACE, str(named_instance), font], env=self.env, check=True,
                       timeout=60)
        answer = self.ask()
        self.assertEqual((answer["remembered"], answer["font"]), ("1", f"1 {named_instance} {font}"))
        # What the reader would refuse is not written: here a font that is no
        # regular file.
        fifo = os.path.join(self.work, "font.ttc")
        os.mkfifo(fifo)
        subprocess.run([FONT_PROBE, "--remember", "sans-serif", "0", fifo], env=self.env, check=True, timeout=60)
        self.assertNotIn(fifo, self.ask("sans-serif")["font"])
        self.assertEqual(self.ask()["remembered"], "1")


@unittest.skipUnless(FONT_PROBE and BUILD_DIR, "VORHEL_PROBE names the probe program")
class HostileCache(unittest.TestCase):
    """Something other than the cache in its place: the picker's first frame
    comes as it always does, and its memory stays what it always is."""

    # How much more memory than a start with no cache a start may take.
    MEMORY_MARGIN_KIB = 32 * 1024

    def setUp(self):
        self.work = scratch_directory(self, "vorhel-fonts-")

    def start(self, screen, cache_home):
        """The picker with its first frame on screen; its peak memory."""
        picker = start_picker(self, screen, extra_env={"XDG_CACHE_HOME": cache_home})
        peak, _ = memory_kib(picker.process.pid)
        picker.close()
        return peak

    def hostile_caches(self):
        """(what, XDG_CACHE_HOME) for each thing put in the cache's place."""
        def cache_home(name, make):
            home = os.path.join(self.work, name)
            os.makedirs(os.path.join(home, "vorhel-colour-picker"))
            make(os.path.join(home, "vorhel-colour-picker", "font-choices"))
            return name, home

        def unstamped_fifo_font(path):
            # A whole, current cache whose remembered font is a FIFO that no
            # stamp covers.
            env = dict(os.environ, XDG_CACHE_HOME=os.path.dirname(os.path.dirname(path)))
            subprocess.run([FONT_PROBE, FACE], env=env, check=True, capture_output=True, timeout=60)
            with open(path) as file:
                text = file.read()
            fifo = os.path.join(self.work, "font.ttc")
            os.mkfifo(fifo)
            with open(path, "w") as file:
                file.write(with_chosen_font(text, fifo))

        return [cache_home("fifo", os.mkfifo),
                cache_home("link-to-dev-zero", lambda path: os.symlink("/dev/zero", path)),
                cache_home("unstamped-fifo-font", unstamped_fifo_font)]

    def test_the_first_frame_comes_and_memory_stays_bounded(self):
        with VirtualScreen(1920, 1080) as screen:
            normal = self.start(screen, os.path.join(self.work, "empty"))
            for what, cache_home in self.hostile_caches():
                with self.subTest(what):
                    self.assertLess(self.start(screen, cache_home), normal + self.MEMORY_MARGIN_KIB)


if __name__ == "__main__":
    unittest.main()
