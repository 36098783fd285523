"""The Windows installer (cmake/windows_installer.nsi.in) under Wine, one
round as a user or a package manager goes through it: a quiet install, the
Start-menu shortcut and the installed apps' entry, the installed picker's
first frame, a newer version installed over it, a quiet uninstall, and
nothing of ours left.

The installers are made here with makensis from the script the Windows
build generated: the build's own, and one of a higher version whose engine
page differs, so that the newer files can be told from the older."""

import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import unittest

from pe_version_info import project_version, version_info
from picker_pixels import button_centre, first_frame_faults
from test_our_engine import EXECUTABLE, WindowsPicker, WindowsUser
from vorhel_testing import wait_until
from wine_session import PREFIX, WINE_GUARD, windows_build

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PRODUCT = "Vorhel Colour Picker"
UNINSTALL = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
KEY = UNINSTALL + "\\lab.vorhel.ColourPicker"
# Every file an install holds (the uninstaller's own too).
INSTALLED = sorted([EXECUTABLE, "Kelvaran 2D NOC.dll", "engine.html", "uninstall.exe",
                    "licences/freetype.txt", "licences/libsdl2.txt", "licences/libsdl2-ttf.txt"])
SETTLE = 120


def make_installer(output, version=None, program_dir=None):
    defines = [f"-DOUTFILE={output}"]
    if version:
        defines.append(f"-DVERSION={version}")
    if program_dir:
        defines.append(f"-DPROGRAM_DIR={program_dir}")
    script = windows_build("installer", "vorhel-colour-picker.nsi")
    run = subprocess.run(["makensis", "-V2", "-WX", "-INPUTCHARSET", "UTF8"] + defines + [script],
                         capture_output=True, text=True, timeout=WINE_GUARD)
    if run.returncode != 0:
        raise AssertionError("makensis failed:\n" + run.stdout + run.stderr)
    return output


def unix_path(windows):
    """Where a path on the prefix's drive C: is on this machine."""
    match = re.fullmatch(r"[Cc]:\\(.*)", windows)
    if match is None:
        raise AssertionError(f"{windows!r} is not on drive C:")
    return os.path.join(PREFIX, "drive_c", *match.group(1).split("\\"))


def files_under(directory):
    return sorted(os.path.relpath(os.path.join(root, name), directory).replace(os.sep, "/")
                  for root, _, names in os.walk(directory) for name in names)


def shortcut_paths(path):
    """The target (the link information's local path) and the icon location
    of a shell link (.lnk) file."""
    with open(path, "rb") as source:
        data = source.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise AssertionError(f"{path} is no shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # an item list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # link information
        size, header, info_flags = struct.unpack_from("<III", data, at)
        if info_flags & 0x1:
            local = at + struct.unpack_from("<I", data, at + 16)[0]
            target = data[local:data.index(b"\0", local)].decode("gbk")
            if header >= 0x24:
                local = at + struct.unpack_from("<I", data, at + 28)[0]
                end = local
                while data[end:end + 2] != b"\0\0":
                    end += 2
                target = data[local:end].decode("utf-16-le")
        at += size
    unicode = bool(flags & 0x80)
    icon = None
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):  # name, relative path, folder, arguments, icon
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if unicode else 1
            text = data[at + 2:at + 2 + count * width].decode("utf-16-le" if unicode else "gbk").rstrip("\0")
            at += 2 + count * width
            if bit == 0x40:
                icon = text
    return target, icon


def ended(code):
    """Whether a Windows program ran to its end: exit code 0, or killed by
    Wine's server as it exited, which under emulation on a busy machine
    happens when the exit is slower than the server waits for (-9); what
    it did is checked by what it left."""
    return code in (0, -signal.SIGKILL)


class InstallerTest(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vorhel-installer-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def run_windows(self, session, args, name):
        with open(os.path.join(self.work, name + ".out"), "wb") as out:
            process = session.start(args, stdout=out, stderr=subprocess.STDOUT)
            try:
                code = process.wait(WINE_GUARD)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise
        with open(os.path.join(self.work, name + ".out"), "rb") as out:
            return code, out.read().decode("gbk", "replace")

    def registry(self, session, key, name="query"):
        """{subkey: {value: data}} of the key and the keys under it, or None
        when there is no such key."""
        # Read by what reg prints, not its exit code (see ended()).
        out = self.run_windows(session, ["reg", "query", key, "/s"], name)[1]
        found, current = {}, None
        for line in out.splitlines():
            if line.upper().startswith("HKEY_"):
                current = found.setdefault(line.strip(), {})
            else:
                match = re.match(r"^\s+(\S.*?)\s+(REG_\w+)\s+(.*)$", line)
                if match and current is not None:
                    current[match.group(1)] = match.group(3).strip()
        return found or None

    def entries(self, session):
        """The entries among the installed apps that carry our name."""
        everything = self.registry(session, UNINSTALL, "entries") or {}
        return {key: values for key, values in everything.items() if values.get("DisplayName") == PRODUCT}

    def shortcut(self):
        found = []
        for root, _, names in os.walk(os.path.join(PREFIX, "drive_c", "users")):
            found += [os.path.join(root, n) for n in names if n == PRODUCT + ".lnk"]
        return found

    def remove_leftovers(self, session):
        """A round that failed before may have left an install: it goes, so
        that the round starts with none."""
        entry = self.registry(session, KEY, "leftover")
        if entry:
            location = next(iter(entry.values())).get("InstallLocation")
            if location:
                shutil.rmtree(unix_path(location), ignore_errors=True)
            self.run_windows(session, ["reg", "delete", KEY, "/f"], "delete")
        for link in self.shortcut():
            os.remove(link)

    def test_install_upgrade_and_uninstall(self):
        major, minor, patch = project_version(os.path.join(SOURCE_DIR, "CMakeLists.txt"))
        version = f"{major}.{minor}.{patch}"
        newer = f"{major}.{minor}.{patch + 1}"
        older_setup = make_installer(os.path.join(self.work, "setup-older.exe"))
        newer_dir = os.path.join(self.work, "newer")
        os.makedirs(newer_dir)
        for name in (EXECUTABLE, "Kelvaran 2D NOC.dll", "engine.html"):
            shutil.copy2(windows_build("bin", name), newer_dir)
        with open(os.path.join(newer_dir, "engine.html"), "ab") as page:
            page.write(b"<!-- the newer version -->\n")
        newer_setup = make_installer(os.path.join(self.work, "setup-newer.exe"), newer, newer_dir)
        self.assertEqual((major, minor, patch, 0), version_info(older_setup).product_version)
        self.assertEqual((major, minor, patch + 1, 0), version_info(newer_setup).product_version)

        with WindowsUser(cjk=True) as session:
            self.remove_leftovers(session)
            self.assertEqual({}, self.entries(session))

            # A quiet install, without administrator rights.
            self.assertTrue(ended(self.run_windows(session, [older_setup, "/S"], "install")[0]))
            entries = self.entries(session)
            self.assertEqual(1, len(entries), entries)
            key, entry = next(iter(entries.items()))
            self.assertTrue(key.upper().endswith("\\LAB.VORHEL.COLOURPICKER"), key)
            location = entry["InstallLocation"]
            self.assertRegex(location, r"(?i)^C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Vorhel Colour Picker$")
            executable = location + "\\" + EXECUTABLE
            self.assertEqual(version, entry["DisplayVersion"])
            self.assertEqual("Vorhel Software Lab", entry["Publisher"])
            self.assertEqual(executable + ",0", entry["DisplayIcon"])
            self.assertEqual(f'"{location}\\uninstall.exe"', entry["UninstallString"])
            self.assertEqual(f'"{location}\\uninstall.exe" /S', entry["QuietUninstallString"])
            directory = unix_path(location)
            self.assertEqual(INSTALLED, files_under(directory))
            for name in (EXECUTABLE, "Kelvaran 2D NOC.dll", "engine.html"):
                with open(os.path.join(directory, name), "rb") as installed:
                    self.assertEqual(open(windows_build("bin", name), "rb").read(), installed.read(), name)
            self.assertEqual((major, minor, patch, 0),
                             version_info(os.path.join(directory, EXECUTABLE)).product_version)
            links = self.shortcut()
            self.assertEqual(1, len(links), links)
            self.assertIn(os.path.join("Start Menu", "Programs"), links[0])
            target, icon = shortcut_paths(links[0])
            self.assertEqual(executable.lower(), (target or "").lower())
            self.assertEqual(executable.lower(), (icon or "").lower())

            # The installed picker starts, its first frame as the table says.
            picker = WindowsPicker(session, directory=directory)
            try:
                image = picker.first_frame("installed-first-frame")
                self.assertEqual([], first_frame_faults(lambda x, y: picker.pixel(image, x, y)))
                picker.click(*button_centre("close"))
                self.assertTrue(ended(picker.process.wait(SETTLE)))
            finally:
                picker.close()
                for name in os.listdir(directory):
                    if name.startswith("output-"):
                        os.remove(os.path.join(directory, name))
            self.assertTrue(os.path.exists(os.path.join(directory, "debug.txt")), "the engine's log")

            # The newer version replaces it in place: one entry, the newer files.
            self.assertTrue(ended(self.run_windows(session, [newer_setup, "/S"], "upgrade")[0]))
            entries = self.entries(session)
            self.assertEqual([key], list(entries), entries)
            self.assertEqual(newer, entries[key]["DisplayVersion"])
            self.assertEqual(location, entries[key]["InstallLocation"])
            with open(os.path.join(directory, "engine.html"), "rb") as installed:
                self.assertEqual(open(os.path.join(newer_dir, "engine.html"), "rb").read(), installed.read())
            self.assertEqual(1, len(self.shortcut()))

            # A quiet uninstall, as the entry says; the uninstaller goes on
            # from a copy of itself, so its end is waited for by what it removes.
            command = entries[key]["QuietUninstallString"]
            match = re.fullmatch(r'"([^"]+)"\s+(.*)', command)
            self.assertIsNotNone(match, command)
            self.assertTrue(ended(self.run_windows(session, [unix_path(match.group(1))] + match.group(2).split(),
                                                   "uninstall")[0]))
            self.assertTrue(wait_until(lambda: not os.path.exists(directory), SETTLE, interval=1),
                            f"left behind: {files_under(directory) if os.path.exists(directory) else []}")
            self.assertIsNone(self.registry(session, KEY, "after"), "the entry's key")
            self.assertEqual({}, self.entries(session))
            self.assertEqual([], self.shortcut())


if __name__ == "__main__":
    unittest.main()
