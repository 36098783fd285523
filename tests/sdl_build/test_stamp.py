"""How cmake/debian_build.cmake decides to fetch, unpack and build again, on
the fake archive (fake_archive.py, fake-fetch) instead of SDL: each step is
one configuration, in order, on one build root and one cache."""

import os
import pathlib
import subprocess
import tempfile
import unittest

import fake_archive

HERE = pathlib.Path(__file__).resolve().parent
CMAKE = os.environ.get("VORHEL_CMAKE", "cmake")

OUR_PATCH = """Description: A greeting of ours.
Kind: speed
Forwarded: no
Test: none

--- a/greeting.txt
+++ b/greeting.txt
@@ -1 +1 @@
-hello
+hello, {}
"""

# name, what to change before the step, locked version, option, downloads
# and builds so far, and what the prefix then holds (version, greeting).
STEPS = [
    ("first configuration", None, "1.0-1", "a", 1, 1, ("1.0-1", "hello, patched")),
    ("nothing changed", None, "1.0-1", "a", 1, 1, ("1.0-1", "hello, patched")),
    ("the lock moved on", None, "1.0-2", "a", 2, 2, ("1.0-2", "hello, patched")),
    ("an option changed", None, "1.0-2", "b", 2, 3, ("1.0-2", "hello, patched")),
    ("our patch changed: unpacked again from the cache", "patch", "1.0-2", "b", 2, 4, ("1.0-2", "hello, mended")),
    ("an unpack that never finished", "interrupt", "1.0-2", "b", 2, 4, ("1.0-2", "hello, mended")),
    ("a kept .dsc damaged: fetched again", "damage", "1.0-2", "b", 3, 4, ("1.0-2", "hello, mended")),
    ("the lock moved back: the kept download", None, "1.0-1", "b", 3, 5, ("1.0-1", "hello, mended")),
]


class SourceStamp(unittest.TestCase):
    def test_fetches_unpacks_and_builds_exactly_when_something_changed(self):
        with tempfile.TemporaryDirectory(prefix="vorhel-stamp-") as work:
            work = pathlib.Path(work)
            dscs = {version: fake_archive.make_source(work / "pool", version) for version in ("1.0-1", "1.0-2")}
            (work / "offers").write_text("1.0-1\n1.0-2\n")
            root, cache = work / "root", work / "cache"
            fake_archive.our_series(work / "patches", {"01-greeting.patch": OUR_PATCH.format("patched")})
            env = dict(os.environ, FAKE_ARCHIVE=str(work))
            for name, change, version, option, downloads, builds, holds in STEPS:
                with self.subTest(name):
                    if change == "patch":
                        fake_archive.our_series(work / "patches", {"01-greeting.patch": OUR_PATCH.format("mended")})
                    elif change == "interrupt":
                        (root / "sources" / "fake" / "unpacked").unlink()
                    elif change == "damage":
                        with open(next((cache / "fake_1.0-2").glob("*.dsc")), "a") as dsc:
                            dsc.write("\n")
                    fake_archive.lock(work / "lock", version, dscs[version])
                    run = subprocess.run(
                        [CMAKE, f"-DROOT={root}", f"-DCACHE={cache}", f"-DLOCK={work / 'lock'}",
                         f"-DPATCHES={work / 'patches'}", f"-DOPTION={option}", "-P", str(HERE / "build_once.cmake")],
                        env=env, capture_output=True, text=True, timeout=120)
                    output = run.stdout + run.stderr
                    self.assertEqual(run.returncode, 0, output)
                    fetched = [c for c in read_lines(work / "calls") if "--versions" not in c]
                    self.assertEqual(len(fetched), downloads, output)
                    self.assertEqual(len(read_lines(work / "builds")), builds, output)
                    share = root / "prefix" / "share"
                    changelog = (share / "changelog").read_text().split("\n", 1)[0]
                    self.assertEqual((changelog.split("(")[1].split(")")[0],
                                      (share / "greeting.txt").read_text().strip()), holds)


def read_lines(path):
    return path.read_text().splitlines() if path.exists() else []


if __name__ == "__main__":
    unittest.main()
