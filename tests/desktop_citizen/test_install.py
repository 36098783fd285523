"""The picker installed as a user installs it: `cmake --install` into a
temporary prefix, the desktop's files checked with the desktop's own
validators, the manual page in place, and the installed picker started
through its link in bin/."""

import os
import struct
import subprocess
import unittest
import zlib

from picker_session import Picker, press_return_on_box
from vorhel_testing import (BUILD_DIR, PATIENCE, VirtualScreen, end_keepers, keepers_of, mapped_files,
                            scratch_directory, wait_until)

CMAKE = os.environ.get("VORHEL_CMAKE", "cmake")
APP_ID = "lab.vorhel.ColourPicker"
PROGRAM_FILES = ["Kelvaran 2D NOC accessibility.so", "Kelvaran 2D NOC.so", "engine.html", "libvorhel-sdl.so.0",
                 "vorhel-clipboard-keeper", "vorhel-colour-picker"]
SHIPPED_LIBRARIES = ["libvorhel-sdl.so.0"]
# What the shipped library holds, which no other file may bring in: SDL2 and
# SDL2_ttf. (Its FreeType is its own too, but fontconfig loads the
# system's.)
BUILT_IN = ("libSDL2",)


def install(prefix):
    subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True, capture_output=True)


def run_paths(path):
    """The DT_RPATH and DT_RUNPATH entries of an ELF file."""
    dynamic = subprocess.run(["readelf", "-d", path], check=True, capture_output=True, text=True).stdout
    return [line.rpartition("[")[2].rstrip("]") for line in dynamic.splitlines() if "PATH)" in line]


def resolved_libraries(path):
    """{needed library: the file the dynamic loader gives it}, as ldd says,
    for path alone (no library path from the environment)."""
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    out = subprocess.run(["ldd", path], check=True, capture_output=True, text=True, env=env).stdout
    found = {}
    for line in out.splitlines():
        name, arrow, rest = line.strip().partition(" => ")
        if arrow:
            found[name] = rest.rpartition(" (")[0] or rest
    return found


def png_pixels(path):
    """(width, height, [0xAARRGGBB, ...]) of an 8-bit RGBA PNG, every chunk's
    CRC checked."""
    with open(path, "rb") as file:
        data = file.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        chunks.setdefault(kind, []).append(body)
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
    assert (depth, colour_type, interlace) == (8, 6, 0), "not 8-bit RGBA without interlacing"
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    pixels = []
    stride = 1 + 4 * width
    for y in range(height):
        row = raw[y * stride:(y + 1) * stride]
        assert row[0] == 0, "a filtered row"
        for x in range(width):
            r, g, b, a = row[1 + 4 * x:5 + 4 * x]
            pixels.append(a << 24 | r << 16 | g << 8 | b)
    return width, height, pixels


def window_icon(screen, window):
    """_NET_WM_ICON as numbers: width, height, then ARGB words."""
    out = subprocess.run(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
                         env=screen.env(), capture_output=True, text=True, check=True).stdout
    return [int(word) for word in out.partition("=")[2].replace(",", " ").split()]


class Installed(unittest.TestCase):

    def setUp(self):
        self.prefix = scratch_directory(self, "vorhel-prefix-")
        install(self.prefix)
        self.program_dir = os.path.join(self.prefix, "lib", "vorhel-colour-picker")
        self.link = os.path.join(self.prefix, "bin", "vorhel-colour-picker")

    def test_layout_and_the_desktop_files_pass_their_validators(self):
        self.assertEqual(PROGRAM_FILES, sorted(os.listdir(self.program_dir)))
        self.assertTrue(os.access(os.path.join(self.program_dir, "vorhel-colour-picker"), os.X_OK))
        # Nothing installed looks back into the build tree for its libraries,
        # and each file, on its own, is given the shipped ones.
        for name, paths in [("vorhel-colour-picker", ["$ORIGIN"]), ("Kelvaran 2D NOC.so", ["$ORIGIN"]),
                            ("Kelvaran 2D NOC accessibility.so", ["$ORIGIN"]),
                            ("libvorhel-sdl.so.0", []), ("vorhel-clipboard-keeper", [])]:
            path = os.path.join(self.program_dir, name)
            self.assertEqual(paths, run_paths(path), name)
            found = resolved_libraries(path)
            for library in SHIPPED_LIBRARIES:
                if library in found:
                    self.assertEqual(os.path.join(self.program_dir, library), found[library], name)
            self.assertEqual([], [library for library in found if library.startswith(BUILT_IN)], name)
        # The program and the engine load the one library: the window the
        # program makes is the engine's to draw on.
        for name in ("vorhel-colour-picker", "Kelvaran 2D NOC.so"):
            self.assertIn("libvorhel-sdl.so.0", resolved_libraries(os.path.join(self.program_dir, name)), name)
        # A relative link, so the prefix can move.
        self.assertTrue(os.path.islink(self.link))
        self.assertEqual("../lib/vorhel-colour-picker/vorhel-colour-picker", os.readlink(self.link))

        entry = os.path.join(self.prefix, "share", "applications", APP_ID + ".desktop")
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((0, ""), (result.returncode, result.stdout + result.stderr))
        with open(entry, encoding="utf-8") as file:
            keys = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
        self.assertEqual(f'"{self.link}"', keys["Exec"])
        self.assertEqual(APP_ID, keys["Icon"])
        self.assertEqual("Vorhel颜色选择器", keys["Name[zh_CN]"])

        metainfo = os.path.join(self.prefix, "share", "metainfo", APP_ID + ".metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        self.assertEqual(0, result.returncode, result.stdout + result.stderr)
        problems = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual([], problems)

        # The manual page and the package's documents, compressed as Debian
        # has them.
        for path in ("share/man/man1/vorhel-colour-picker.1.gz", "share/doc/vorhel-colour-picker/changelog.gz"):
            with open(os.path.join(self.prefix, path), "rb") as file:
                self.assertEqual(b"\x1f\x8b", file.read(2), path)
        self.assertTrue(os.path.isfile(os.path.join(self.prefix, "share/doc/vorhel-colour-picker/copyright")))

        icon = os.path.join(self.prefix, "share", "icons", "hicolor", "48x48", "apps", APP_ID + ".png")
        width, height, pixels = png_pixels(icon)
        self.assertEqual((48, 48), (width, height))
        self.assertGreater(sum(1 for p in pixels if p >> 24 == 255), 500)  # not blank
        self.assertGreater(sum(1 for p in pixels if p >> 24 == 0), 100)  # a transparent ground

    def test_started_through_the_link_it_finds_its_directory_and_logs_there(self):
        _, _, icon_pixels = png_pixels(
            os.path.join(self.prefix, "share", "icons", "hicolor", "48x48", "apps", APP_ID + ".png"))
        with VirtualScreen(1920, 1080) as screen:
            picker = Picker(screen, program=self.link)  # from the current directory /
            self.addCleanup(picker.close)
            picker.wait_for_window()
            # The engine was found beside the real executable, not beside the
            # link: the picture is there.
            picker.park_pointer()
            image = picker.settled_shot("installed", lambda im: picker.pixel(im, 530, 240) == (255, 128, 128))
            self.assertEqual((255, 128, 128), picker.pixel(image, 530, 240))
            # SDL2 and SDL2_ttf came from the program directory, not from the
            # build tree nor from the system.
            loaded = {path for path in mapped_files(picker.process.pid)
                      if os.path.basename(path).startswith(BUILT_IN + ("libvorhel-sdl",))}
            self.assertEqual({os.path.join(os.path.realpath(self.program_dir), name) for name in SHIPPED_LIBRARIES},
                             loaded)
            # The theme's icon is the window's icon.
            self.assertEqual([48, 48] + icon_pixels, window_icon(screen, picker.window))
            log = os.path.join(self.program_dir, "debug.txt")
            self.assertTrue(os.path.exists(log))
            with open(log, encoding="utf-8", errors="replace") as file:
                self.assertIn("loop: started", file.read())
            # What was copied stays, served by the keeper beside the
            # executable.
            picker.click(585, 575)
            boxes = wait_until(picker.boxes, PATIENCE)
            self.assertTrue(boxes and press_return_on_box(picker, boxes[0]))
            picker.click(740, 575)
            self.assertEqual(0, picker.wait_exit())
            self.addCleanup(end_keepers, screen.display)
            keepers = keepers_of(screen.display)
            self.assertEqual([os.path.join(os.path.realpath(self.program_dir), "vorhel-clipboard-keeper")],
                             [os.readlink(f"/proc/{pid}/exe") for pid in keepers])


if __name__ == "__main__":
    unittest.main()
