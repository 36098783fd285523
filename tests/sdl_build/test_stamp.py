"""How cmake/debian_build.cmake decides to fetch and build again, on a tiny
fake source package (tests/sdl_build/fake-fetch) instead of SDL: each step
is one configuration, in order, on one build root."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CMAKE = os.environ.get("VORHEL_CMAKE", "cmake")

OUR_PATCH = """--- a/greeting.txt
+++ b/greeting.txt
@@ -1 +1 @@
-hello
+hello, {}
"""

# name, what to change before the step, recorded version, versions the
# archive offers, option, text the output must hold (and whether the step
# fails) or None, fetches and builds so far, and what the prefix then holds
# (version, greeting).
STEPS = [
    ("first configuration", None, "1.0-1", ["1.0-1"], "a",
     ("Fetching Debian's source package fake 1.0-1", False), 1, 1, ("1.0-1", "hello, patched")),
    ("nothing changed", None, "1.0-1", ["1.0-1"], "a", None, 1, 1, ("1.0-1", "hello, patched")),
    ("a new recorded version", None, "1.0-2", ["1.0-2"], "a", None, 2, 2, ("1.0-2", "hello, patched")),
    ("an option changed", None, "1.0-2", ["1.0-2"], "b", None, 2, 3, ("1.0-2", "hello, patched")),
    ("our patch changed", "patch", "1.0-2", ["1.0-2"], "b", None, 3, 4, ("1.0-2", "hello, mended")),
    ("an unpack that never finished", "interrupt", "1.0-2", ["1.0-2"], "b", None, 4, 4,
     ("1.0-2", "hello, mended")),
    ("the archive gives another version", "archive", "1.0-3", ["1.0-3"], "b",
     ("the archive gave fake 1.0-9, not the 1.0-3 asked for", True), 5, 4, ("1.0-2", "hello, mended")),
    ("Debian's patches left unapplied", "unpatched", "1.0-3", ["1.0-3"], "b",
     ("its patches are not all applied", True), 6, 4, ("1.0-2", "hello, mended")),
    ("a whole unpack again", "whole", "1.0-3", ["1.0-3"], "b", None, 7, 5, ("1.0-3", "hello, mended")),
    # Debian's versions compare as dpkg compares them, not as text.
    ("the archive offers newer versions", None, "1.0-3", ["1.0-2", "1.0-3", "1.0-10", "1.0-9"], "b",
     ("Fetching Debian's source package fake 1.0-10 (the newest offered; recorded: 1.0-3)", False),
     8, 6, ("1.0-10", "hello, mended")),
    ("nothing changed since", None, "1.0-3", ["1.0-2", "1.0-3", "1.0-10", "1.0-9"], "b", None,
     8, 6, ("1.0-10", "hello, mended")),
    ("the recorded version raised to the one built", None, "1.0-10", ["1.0-10"], "b", None,
     8, 6, ("1.0-10", "hello, mended")),
    ("the archive offers only older versions", None, "1.0-10", ["1.0-9", "1.0-3"], "b",
     ("Debian's archive offers only fake 1.0-9 1.0-3, older than the recorded 1.0-10", True),
     8, 6, ("1.0-10", "hello, mended")),
    ("the archive offers none", None, "1.0-10", [], "b",
     ("Debian's archive offers no source package fake", True), 8, 6, ("1.0-10", "hello, mended")),
]


class SourceStamp(unittest.TestCase):
    def test_rebuilds_exactly_when_a_version_patch_or_option_changes(self):
        with tempfile.TemporaryDirectory(prefix="vorhel-stamp-") as work:
            work = pathlib.Path(work)
            root = work / "root"
            patches = root / "patches" / "fake"
            patches.mkdir(parents=True)
            (patches / "01-greeting.patch").write_text(OUR_PATCH.format("patched"))
            env = dict(os.environ, FAKE_ARCHIVE=str(work))
            for name, change, version, offers, option, says, fetches, builds, holds in STEPS:
                with self.subTest(name):
                    if change == "patch":
                        (patches / "01-greeting.patch").write_text(OUR_PATCH.format("mended"))
                    elif change == "interrupt":
                        (root / "sources" / "fake" / "unpacked").unlink()
                    elif change == "archive":
                        (work / "gives").write_text("1.0-9\n")
                    elif change == "unpatched":
                        (work / "gives").unlink()
                        (work / "unpatched").write_text("")
                    elif change == "whole":
                        (work / "unpatched").unlink()
                    (work / "offers").write_text("".join(offer + "\n" for offer in offers))
                    run = subprocess.run(
                        [CMAKE, f"-DROOT={root}", f"-DVERSION={version}", f"-DOPTION={option}",
                         "-P", str(HERE / "build_once.cmake")],
                        env=env, capture_output=True, text=True, timeout=120)
                    output = run.stdout + run.stderr
                    fails = says is not None and says[1]
                    self.assertEqual(run.returncode != 0, fails, output)
                    if says:
                        self.assertIn(says[0], " ".join(output.split()))
                    self.assertEqual(len(read_lines(work / "fetches")), fetches, output)
                    self.assertEqual(len(read_lines(work / "builds")), builds, output)
                    share = root / "prefix" / "share"
                    self.assertEqual(((share / "version.txt").read_text().strip(),
                                      (share / "greeting.txt").read_text().strip()), holds)


def read_lines(path):
    return path.read_text().splitlines() if path.exists() else []


if __name__ == "__main__":
    unittest.main()
