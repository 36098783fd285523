"""The Windows package (cmake/windows_package.cmake): made by CPack from the
Windows build tree into a temporary directory, it holds one folder with the
program directory a Windows user needs, the build's own files, and nothing
else (not the test build of the program)."""

import glob
import os
import pathlib
import subprocess
import tempfile
import unittest
import zipfile

WINDOWS_BUILD = pathlib.Path(os.environ["VORHEL_WINDOWS_BUILD_DIR"])
CPACK = os.environ.get("VORHEL_CPACK", "cpack")

# What the folder holds; the first three as they are in build/windows/bin/.
FROM_THE_BUILD = ["vorhel-colour-picker.exe", "Kelvaran 2D NOC.dll", "engine.html"]
LICENCES = ["licences/freetype.txt", "licences/libsdl2.txt", "licences/libsdl2-ttf.txt"]


class WindowsPackage(unittest.TestCase):
    def test_the_zip_holds_the_program_directory(self):
        with tempfile.TemporaryDirectory(prefix="vorhel-package-") as work:
            run = subprocess.run([CPACK, "--config", str(WINDOWS_BUILD / "CPackConfig.cmake"), "-B", work],
                                 capture_output=True, text=True, timeout=300)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            zips = glob.glob(os.path.join(work, "*.zip"))
            self.assertEqual(len(zips), 1, os.listdir(work))
            with zipfile.ZipFile(zips[0]) as package:
                files = [name for name in package.namelist() if not name.endswith("/")]
                folders = {name.split("/", 1)[0] for name in files}
                self.assertEqual(len(folders), 1, files)
                folder = folders.pop()
                self.assertEqual(sorted(files), sorted(f"{folder}/{name}" for name in FROM_THE_BUILD + LICENCES))
                for name in FROM_THE_BUILD:
                    self.assertEqual(package.read(f"{folder}/{name}"), (WINDOWS_BUILD / "bin" / name).read_bytes(),
                                     name)


if __name__ == "__main__":
    unittest.main()
