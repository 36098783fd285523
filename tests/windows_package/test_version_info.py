"""The version information of the executable and our engine's DLL, read back
from the files themselves: the project's version (from CMakeLists.txt's
project()), the product's name, the publisher and the copyright line (the
Debian package's copyright file's, cmake's VORHEL_COPYRIGHT)."""

import os
import pathlib
import unittest

from pe_version_info import project_version, version_info

WINDOWS_BUILD = pathlib.Path(os.environ["VORHEL_WINDOWS_BUILD_DIR"])
SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
VFT_APP, VFT_DLL = 1, 2
# What the file types are, by the files as the packages hold them.
FILES = [("vorhel-colour-picker.exe", VFT_APP), ("Kelvaran 2D NOC.dll", VFT_DLL)]


class VersionInfoTest(unittest.TestCase):
    def test_the_files_carry_the_projects_version_and_names(self):
        major, minor, patch = project_version(SOURCE_DIR / "CMakeLists.txt")
        text = f"{major}.{minor}.{patch}"
        copyrights = set()
        for name, file_type in FILES:
            with self.subTest(file=name):
                info = version_info(WINDOWS_BUILD / "bin" / name)
                self.assertIsNotNone(info, "no version information")
                self.assertEqual((major, minor, patch, 0), info.file_version)
                self.assertEqual((major, minor, patch, 0), info.product_version)
                self.assertEqual(file_type, info.file_type)
                strings = info.strings
                self.assertEqual(text, strings.get("FileVersion"))
                self.assertEqual(text, strings.get("ProductVersion"))
                self.assertEqual("Vorhel Colour Picker", strings.get("ProductName"))
                self.assertEqual("Vorhel Software Lab", strings.get("CompanyName"))
                self.assertEqual(name, strings.get("OriginalFilename"))
                self.assertTrue(strings.get("FileDescription"))
                self.assertRegex(strings.get("LegalCopyright", ""), r"^Copyright \d{4} Vorhel Software Lab$")
                copyrights.add(strings["LegalCopyright"])
        self.assertEqual(1, len(copyrights), "one copyright line")


if __name__ == "__main__":
    unittest.main()
