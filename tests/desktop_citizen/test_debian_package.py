"""The Debian package as a user gets it: made by the one command
(`cmake --build <release tree> --target package`) from a release tree of its
own under this build tree (sharing its SDL), then read as dpkg and lintian
read it: its control fields, its files, every ELF stripped and hardened,
lintian with no error or warning. Then it is unpacked (never installed on
this machine) and the picker in the unpacked tree is run under Xvfb."""

import gzip
import io
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest

from picker_pixels import button_centre, first_frame_faults
from picker_session import FIRST_SWATCH, Picker, press_return_on_box
from test_install import run_paths
from vorhel_testing import (PATIENCE, BUILD_DIR, VirtualScreen, base_env, end_keepers, keepers_of, mapped_files, paste,
                            wait_until)

CMAKE = os.environ.get("VORHEL_CMAKE", "cmake")
SOURCE_DIR = os.environ["VORHEL_SOURCE_DIR"]
SDL_ROOT = os.environ["VORHEL_SDL_ROOT"]
RELEASE_DIR = os.path.join(BUILD_DIR, "package-release")
VERSION = "1.0.0"
PACKAGE = f"vorhel-colour-picker_{VERSION}_amd64.deb"
APP_ID = "lab.vorhel.ColourPicker"
PROGRAM_DIR = "usr/lib/vorhel-colour-picker"
PROGRAM_FILES = ["Kelvaran 2D NOC accessibility.so", "Kelvaran 2D NOC.so", "engine.html", "libvorhel-sdl.so.0",
                 "vorhel-clipboard-keeper", "vorhel-colour-picker"]
FILES = {f"{PROGRAM_DIR}/{name}" for name in PROGRAM_FILES} | {
    "usr/bin/vorhel-colour-picker",
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    "usr/share/man/man1/vorhel-colour-picker.1.gz",
    "usr/share/doc/vorhel-colour-picker/copyright",
    "usr/share/doc/vorhel-colour-picker/changelog.gz",
    "usr/share/lintian/overrides/vorhel-colour-picker",
}
README = os.path.join(SOURCE_DIR, "README.md")


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def build_package():
    """The package, made as the README says, from a release tree configured
    as the release preset configures it."""
    for step in ([CMAKE, "-S", SOURCE_DIR, "-B", RELEASE_DIR, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                  "-DBUILD_TESTING=OFF", f"-DVORHEL_SDL_ROOT={SDL_ROOT}"],
                 [CMAKE, "--build", RELEASE_DIR, "--target", "package"]):
        result = subprocess.run(step, capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"{' '.join(step)} failed:\n{(result.stdout + result.stderr)[-4000:]}")
    return os.path.join(RELEASE_DIR, PACKAGE)


def is_elf(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\x7fELF"


def ar_members(path):
    """[(name, mtime, data)] of an ar archive (a .deb)."""
    with open(path, "rb") as file:
        blob = file.read()
    assert blob[:8] == b"!<arch>\n", "not an ar archive"
    members, at = [], 8
    while at < len(blob):
        header = blob[at:at + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip().rstrip("/"), int(header[16:28]),
                        blob[at + 60:at + 60 + size]))
        at += 60 + size + size % 2
    return members


class DebianPackage(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.deb = build_package()
        cls.tree = tempfile.mkdtemp(prefix="vorhel-deb-")
        run("dpkg-deb", "-x", cls.deb, cls.tree)
        cls.control = tempfile.mkdtemp(prefix="vorhel-deb-control-")
        run("dpkg-deb", "-e", cls.deb, cls.control)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tree, True)
        shutil.rmtree(cls.control, True)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def test_control_fields(self):
        self.assertEqual(("vorhel-colour-picker", VERSION, "amd64", "graphics", "optional"),
                         tuple(self.field(name) for name in ("Package", "Version", "Architecture", "Section",
                                                             "Priority")))
        depends = [entry.split()[0] for entry in self.field("Depends").split(", ")]
        self.assertIn("libx11-6", depends)
        self.assertIn("libc6", depends)
        self.assertIn("libfontconfig1", depends)  # loaded when a font is looked for, named by no ELF file
        # SDL2, SDL2_ttf and FreeType are the package's own.
        self.assertEqual([], [name for name in depends if name.startswith(("libsdl2", "libfreetype"))])
        synopsis, _, extended = self.field("Description").partition("\n")
        self.assertLessEqual(len(synopsis), 80)
        self.assertNotIn(synopsis.strip(), extended)
        # No maintainer script runs ldconfig, and no trigger asks for it: the
        # libraries are private to the program directory.
        scripts = sorted(os.listdir(self.control))
        self.assertEqual(["control", "md5sums", "prerm"], scripts)
        for name in scripts:
            with open(os.path.join(self.control, name), encoding="utf-8") as file:
                self.assertNotIn("ldconfig", file.read(), name)

    def test_files(self):
        listing = run("dpkg-deb", "-c", self.deb).splitlines()
        files, owners = set(), set()
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            owners.add(owner)
            path = path.split(" -> ")[0].removeprefix("./")
            if not mode.startswith("d"):
                files.add(path)
        self.assertEqual(FILES, files)
        self.assertEqual({"root/root"}, owners)
        link = os.path.join(self.tree, "usr/bin/vorhel-colour-picker")
        self.assertEqual("../lib/vorhel-colour-picker/vorhel-colour-picker", os.readlink(link))

        with open(os.path.join(self.tree, f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8") as file:
            self.assertIn('Exec="/usr/bin/vorhel-colour-picker"\n', file.read())
        with open(os.path.join(self.tree, "usr/share/doc/vorhel-colour-picker/copyright"), encoding="utf-8") as file:
            copyright_text = file.read()
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        for stanza in ("Files: *\n", f"Files: {PROGRAM_DIR}/libvorhel-sdl.so.0\n", "\nLicense: Zlib\n",
                       "\nLicense: FTL\n", "The FreeType Project LICENSE"):
            self.assertIn(stanza, copyright_text)
        with gzip.open(os.path.join(self.tree, "usr/share/doc/vorhel-colour-picker/changelog.gz"), "rt") as file:
            self.assertTrue(file.readline().startswith(f"vorhel-colour-picker ({VERSION}) "))
        manual = run("man", "-l", os.path.join(self.tree, "usr/share/man/man1/vorhel-colour-picker.1.gz"),
                     env={**base_env(), "MANWIDTH": "80", "MAN_KEEP_FORMATTING": ""})
        for section in ("NAME", "SYNOPSIS", "KEYBOARD", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES"):
            self.assertIn(f"\n{section}\n", manual)
        for word in ("--print", "NO_AT_BRIDGE", "Xft.dpi", "debug.txt", "font-choices", "vorhel-clipboard-keeper"):
            self.assertIn(word, manual.replace("\u2010", "-"))

    def test_every_elf_is_stripped_and_hardened(self):
        elves = []
        for directory, _, names in os.walk(self.tree):
            for name in names:
                path = os.path.join(directory, name)
                if not os.path.islink(path) and is_elf(path):
                    elves.append(os.path.relpath(path, self.tree))
        self.assertEqual(sorted(f"{PROGRAM_DIR}/{name}" for name in PROGRAM_FILES if name != "engine.html"),
                         sorted(elves))
        for elf in elves:
            path = os.path.join(self.tree, elf)
            sections = run("readelf", "-S", "-W", path)
            self.assertNotIn(".symtab", sections, elf)
            self.assertNotIn(".debug_", sections, elf)
            self.assertIn("GNU_RELRO", run("readelf", "-l", "-W", path), elf)
            self.assertIn("BIND_NOW", run("readelf", "-d", "-W", path), elf)
        # The stack protector of Debian's flags, in our code and in our SDL.
        for elf in ("vorhel-colour-picker", "Kelvaran 2D NOC.so", "libvorhel-sdl.so.0"):
            symbols = run("readelf", "--dyn-syms", "-W", os.path.join(self.tree, PROGRAM_DIR, elf))
            self.assertIn("__stack_chk_fail", symbols, elf)

    def test_the_same_commit_gives_the_same_bytes_anywhere(self):
        """What the package holds depends on the commit alone (the whole
        check, two builds in two directories: scripts/check-same-bytes)."""
        # The release tree's binaries carry the install's run-time path, so
        # installing rewrote none (which kept the length of the build tree's
        # path in the file).
        for name in PROGRAM_FILES:
            path = os.path.join(self.tree, PROGRAM_DIR, name)
            if is_elf(path):
                self.assertEqual(run_paths(os.path.join(RELEASE_DIR, "bin", name)), run_paths(path), name)
        # No file names the source or the build tree.
        for directory, _, names in os.walk(self.tree):
            for name in names:
                path = os.path.join(directory, name)
                if not os.path.islink(path):
                    with open(path, "rb") as file:
                        data = file.read()
                    for tree in {SOURCE_DIR, os.path.realpath(SOURCE_DIR)}:
                        self.assertNotIn(tree.encode(), data, os.path.relpath(path, self.tree))
        # Every time stamp is the last commit's (or the one the environment
        # gives); gzip's is left out.
        commit_time = int(os.environ.get("SOURCE_DATE_EPOCH")
                          or run("git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"))
        members = ar_members(self.deb)
        self.assertEqual("debian-binary", members[0][0])
        for name, mtime, data in members:
            self.assertEqual(commit_time, mtime, name)
            if name.endswith(".gz"):
                self.assertEqual(b"\0\0\0\0", data[4:8], name)
            if ".tar" in name:
                with tarfile.open(fileobj=io.BytesIO(data)) as tar:
                    self.assertEqual({commit_time}, {entry.mtime for entry in tar.getmembers()}, name)

    def test_lintian_reports_no_error_or_warning_and_the_readme_names_the_rest(self):
        result = subprocess.run(["lintian", "--display-info", "--pedantic", "--display-experimental",
                                 "--tag-display-limit", "0", self.deb],
                                capture_output=True, text=True, timeout=600)
        tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
        self.assertEqual([], [line for line in tags if line[0] in "EW"], result.stdout + result.stderr)
        with open(README, encoding="utf-8") as file:
            readme = file.read()
        for line in tags:
            tag = line.split(": ", 2)[2].split()[0]
            self.assertIn(f"`{tag}`", readme, f"lintian's {line!r} is not explained in README.md")

    def test_the_unpacked_picker_runs_and_its_copy_stays(self):
        link = os.path.join(self.tree, "usr/bin/vorhel-colour-picker")
        program_dir = os.path.realpath(os.path.join(self.tree, PROGRAM_DIR))
        version = subprocess.run([link, "--version"], env=base_env(), capture_output=True, text=True, timeout=PATIENCE)
        self.assertEqual((0, f"vorhel-colour-picker {VERSION}\n"), (version.returncode, version.stdout))
        with VirtualScreen(1920, 1080) as screen:
            picker = Picker(screen, program=link)
            self.addCleanup(picker.close)
            picker.wait_for_window()
            picker.park_pointer()
            image = picker.settled_shot("unpacked-package",
                                        lambda im: picker.pixel(im, 530, 240) == FIRST_SWATCH)
            self.assertEqual([], first_frame_faults(lambda x, y: picker.pixel(image, x, y)))
            loaded = {path for path in mapped_files(picker.process.pid)
                      if os.path.basename(path).startswith(("libSDL2", "libvorhel-sdl"))}
            self.assertEqual({os.path.join(program_dir, "libvorhel-sdl.so.0")}, loaded)
            picker.click(530, 240)
            picker.click(*button_centre("copy"))
            boxes = wait_until(picker.boxes, PATIENCE)
            self.assertTrue(boxes and press_return_on_box(picker, boxes[0]))
            picker.click(*button_centre("close"))
            self.assertEqual(0, picker.wait_exit())
            self.addCleanup(end_keepers, screen.display)
            self.assertEqual([os.path.join(program_dir, "vorhel-clipboard-keeper")],
                             [os.readlink(f"/proc/{pid}/exe") for pid in keepers_of(screen.display)])
            self.assertEqual("8080FFFF", paste(screen.env()))


if __name__ == "__main__":
    unittest.main()
