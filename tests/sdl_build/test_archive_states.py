"""What one configuration of cmake/debian_build.cmake does in each state of
Debian's archive, on the fake archive (fake_archive.py, fake-fetch): the
lock names fake 1.0-1; our series is a safety patch of safe.txt and a speed
patch of fast.txt; each newer version of Debian's changes one line."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

import fake_archive

HERE = pathlib.Path(__file__).resolve().parent
CMAKE = os.environ.get("VORHEL_CMAKE", "cmake")

# Debian's change in each version: (file, line, what it becomes).
VERSIONS = {
    "0.9-1": None,
    "1.0-1": None,
    "1.0-2": ("safe.txt", "s1", "s1 debian"),  # outside our patches' context
    "1.0-3": ("fast.txt", "f4", "f4 debian"),  # inside the speed patch's context
    "1.0-4": ("safe.txt", "s4", "s4 debian"),  # inside the safety patch's context
    "1.0-5": ("fast.txt", "f2", "f2 debian"),  # the speed patch's outermost line: fuzz 1 would apply it
}
SAFE = fake_archive.our_patch("safety", "safe.txt", "s5", "s5 ours")
FAST = fake_archive.our_patch("speed", "fast.txt", "f5", "f5 ours")

# name, versions offered, the pool's 1.0-1 replaced by another file, then
# what the configuration does: fails, the lines its output holds, and the
# version built with (safe.txt patched, fast.txt patched), or None when
# nothing is built.
STATES = [
    ("the locked version offered, with a newer one", ["1.0-1", "1.0-2"], False,
     False, [], ("1.0-1", True, True)),
    ("the locked version gone, every patch applies", ["1.0-2"], False,
     False, ["no longer offers the locked fake 1.0-1; built from 1.0-2",
             "to move the lock: scripts/update-debian-sources"], ("1.0-2", True, True)),
    ("a speed patch that no longer applies", ["1.0-3"], False,
     False, ["our speed patch fake/fast.patch does not apply exactly to Debian's fake 1.0-3",
             "Left out: fake/fast.patch"], ("1.0-3", True, False)),
    ("a safety patch that no longer applies", ["1.0-4"], False,
     False, ["Our SDL: warning: our safety patch fake/safe.patch does not apply exactly to Debian's fake 1.0-4, "
             "so the system's libraries are used; they lack its fix (safe.txt's s5 becomes s5 ours.)"], None),
    ("a hunk that needs fuzz", ["1.0-5"], False,
     False, ["our speed patch fake/fast.patch does not apply exactly"], ("1.0-5", True, False)),
    ("a .dsc whose hash is not the locked one", ["1.0-1"], True,
     True, ["Refused Debian's source package fake 1.0-1: the archive's .dsc has SHA-256", "not the"], None),
    ("only an older version offered", ["0.9-1"], False,
     True, ["Debian's archive offers only fake 0.9-1, older than the locked 1.0-1"], None),
]


class ArchiveStates(unittest.TestCase):
    def test_each_state_builds_the_lock_a_newer_version_or_says_what_to_do(self):
        with tempfile.TemporaryDirectory(prefix="vorhel-archive-") as work:
            work = pathlib.Path(work)
            made = work / "made"
            dscs = {version: fake_archive.make_source(made, version, change)
                    for version, change in VERSIONS.items()}
            pool = work / "pool"
            shutil.copytree(made, pool, ignore=shutil.ignore_patterns("work"))
            # Another 1.0-1: Debian's change made, the same version.
            other = fake_archive.make_source(work / "other", "1.0-1", ("safe.txt", "s9", "s9 changed"))
            patches = work / "patches"
            fake_archive.our_series(patches, {"safe.patch": SAFE, "fast.patch": FAST})
            fake_archive.lock(work / "lock", "1.0-1", dscs["1.0-1"])
            env = dict(os.environ, FAKE_ARCHIVE=str(work))

            def configure(state):
                run = subprocess.run(
                    [CMAKE, f"-DROOT={work / state / 'root'}", f"-DCACHE={work / state / 'cache'}",
                     f"-DLOCK={work / 'lock'}", f"-DPATCHES={patches}", "-DOPTION=a",
                     "-P", str(HERE / "build_once.cmake")],
                    env=env, capture_output=True, text=True, timeout=120)
                return run.returncode, " ".join((run.stdout + run.stderr).split())

            for index, (name, offers, tampered, fails, says, built) in enumerate(STATES):
                with self.subTest(name):
                    shutil.rmtree(pool / "fake_1.0-1", ignore_errors=True)
                    shutil.copytree((other if tampered else dscs["1.0-1"]).parent, pool / "fake_1.0-1")
                    (work / "offers").write_text("".join(offer + "\n" for offer in offers))
                    code, output = configure(f"state{index}")
                    self.assertEqual(code != 0, fails, output)
                    for line in says:
                        self.assertIn(line, output)
                    if built and built[0] == "1.0-1":
                        self.assertNotIn("no longer offers", output)
                    share = work / f"state{index}" / "root" / "prefix" / "share"
                    if built is None:
                        self.assertFalse(share.exists(), output)
                        # Nothing refused is kept.
                        self.assertFalse((work / f"state{index}" / "cache" / "fake_1.0-1").exists())
                        continue
                    version, safe, fast = built
                    self.assertEqual((share / "safe.txt").read_text().count("s5 ours"), int(safe), output)
                    self.assertEqual((share / "fast.txt").read_text().count("f5 ours"), int(fast), output)
                    changed = VERSIONS[version]
                    if changed:
                        self.assertIn(changed[2], (share / changed[0]).read_text())

            with self.subTest("the fuzzy hunk is one that patch's default would have applied"):
                tree = work / "fuzzy"
                subprocess.run(["dpkg-source", "-x", str(dscs["1.0-5"]), str(tree)],
                               check=True, capture_output=True, timeout=60)
                fuzzy = subprocess.run(["patch", "-p1", "--dry-run", "-d", str(tree)], input=FAST,
                                       capture_output=True, text=True, timeout=60)
                self.assertEqual(fuzzy.returncode, 0, fuzzy.stdout)
                self.assertIn("with fuzz 1", fuzzy.stdout)

            with self.subTest("the locked version kept: another checkout, without a network"):
                (work / "calls").unlink()
                (work / "offline").write_text("")
                shutil.rmtree(work / "state0" / "root")
                code, output = configure("state0")
                self.assertEqual(code, 0, output)
                self.assertFalse((work / "calls").exists(), output)
                share = work / "state0" / "root" / "prefix" / "share"
                self.assertIn("s5 ours", (share / "safe.txt").read_text())

            with self.subTest("the lock moved on purpose: the newest version and its hash, then built as locked"):
                (work / "offline").unlink()
                (work / "offers").write_text("1.0-1\n1.0-2\n")
                moved = work / "moved.lock"
                cache_home = work / "state-moved" / "home"
                run = subprocess.run(
                    [CMAKE, f"-Dvorhel_debian_fetch={HERE / 'fake-fetch'}", f"-DLOCK={work / 'lock'}",
                     f"-DOUT={moved}", f"-DLOGS={work / 'state-moved' / 'logs'}",
                     "-P", str(HERE.parents[1] / "cmake" / "lock_newest.cmake")],
                    env=dict(env, XDG_CACHE_HOME=str(cache_home)), capture_output=True, text=True, timeout=120)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                fake_archive.lock(work / "expected.lock", "1.0-2", dscs["1.0-2"])
                self.assertEqual(moved.read_text().split("\n")[-2].split(),
                                 (work / "expected.lock").read_text().split("\n")[-2].split())
                (work / "lock").write_text(moved.read_text())
                (work / "offline").write_text("")
                os.rename(cache_home / "vorhel-colour-picker" / "debian-sources", work / "state-moved" / "cache")
                code, output = configure("state-moved")
                self.assertEqual(code, 0, output)
                self.assertNotIn("no longer offers", output)
                self.assertIn("s1 debian", (work / "state-moved" / "root" / "prefix" / "share" / "safe.txt").read_text())


if __name__ == "__main__":
    unittest.main()
