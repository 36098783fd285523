"""How cmake/fetch-debian-sources --versions reads what the archive offers:
from apt's kept lists, refreshed when they are older than asked, on
stand-ins for apt-get and apt-cache."""

import os
import pathlib
import subprocess
import tempfile
import time
import unittest

FETCH = pathlib.Path(__file__).resolve().parents[2] / "cmake" / "fetch-debian-sources"

# apt-get logs its calls and fails while $APT_STAND_IN/offline exists;
# apt-cache prints source records: the package asked for in two versions
# (one of them twice, from two archives) and a package named like it.
APT_GET = """#!/bin/sh
echo "$*" >>"$APT_STAND_IN/calls"
[ ! -e "$APT_STAND_IN/offline" ]
"""
APT_CACHE = """#!/bin/sh
cat <<'RECORDS'
Package: fake
Version: 1.0-10
Binary: fake-bin

Package: fake-extra
Version: 7.0-1
Binary: fake

Package: fake
Version: 1.0-9

Package: fake
Version: 1.0-10
RECORDS
"""

DAY = 24 * 60 * 60


class KeptLists(unittest.TestCase):
    def test_refreshes_at_most_as_often_as_asked(self):
        with tempfile.TemporaryDirectory(prefix="vorhel-lists-") as work:
            work = pathlib.Path(work)
            tools = work / "bin"
            tools.mkdir()
            for name, text in (("apt-get", APT_GET), ("apt-cache", APT_CACHE)):
                (tools / name).write_text(text)
                (tools / name).chmod(0o755)
            apt = work / "apt"
            env = dict(os.environ, APT_STAND_IN=str(work), PATH=f"{tools}:{os.environ['PATH']}")

            def versions(max_age):
                run = subprocess.run([str(FETCH), str(apt), "--versions", str(max_age), "fake"],
                                     env=env, capture_output=True, text=True, timeout=60)
                calls = work / "calls"
                updates = [c for c in calls.read_text().splitlines() if c.endswith(" update")] \
                    if calls.exists() else []
                return run.returncode, run.stdout.split(), len(updates), run.stderr

            def age(seconds):
                then = time.time() - seconds
                os.utime(apt / "refreshed", (then, then))

            offered = ["1.0-10", "1.0-9"]
            (work / "offline").write_text("")
            # Offline with no lists kept: nothing to go by.
            code, _, updates, _ = versions(1440)
            self.assertNotEqual(code, 0)
            self.assertEqual(updates, 1)
            (work / "offline").unlink()
            cases = [
                # what is done first, max age, versions printed, updates so far
                ("no refresh yet", None, 1440, offered, 2),
                ("refreshed an hour ago", lambda: age(3600), 1440, offered, 2),
                ("refreshed two days ago", lambda: age(2 * DAY), 1440, offered, 3),
                ("fresh, asked for a refresh now", None, 0, offered, 4),
            ]
            for name, before, max_age, printed, count in cases:
                with self.subTest(name):
                    if before:
                        before()
                    code, out, updates, err = versions(max_age)
                    self.assertEqual((code, out, updates), (0, printed, count), err)
            with self.subTest("offline with old lists kept"):
                age(2 * DAY)
                (apt / "lists" / "deb.example_dists_stable_main_source_Sources").write_text("")
                (work / "offline").write_text("")
                code, out, updates, err = versions(1440)
                self.assertEqual((code, out, updates), (0, offered, 5), err)
                self.assertIn("using the kept ones", err)
                # Still old: tried again at the next call.
                self.assertEqual(versions(1440)[2], 6)


if __name__ == "__main__":
    unittest.main()
