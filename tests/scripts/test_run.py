"""scripts/run on a first run: one line saying what the silent configuration
does (and where its log is) before it starts, the configuration's log shown
when it fails, the lines about our SDL shown always, the system's SDL
installed when the configuration falls back on it, and the picker opened
when configuring succeeds. scripts/run is run from a copy of the
checkout's scripts/, with stand-ins for ensure-packages, cmake and the
picker that log their calls."""

import os
import pathlib
import shutil
import subprocess
import unittest

from vorhel_testing import scratch_directory

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"

# Each configuration exits with the next of the statuses in $STATUSES (one a
# line); one that fails names the system's SDL packages when $SYSTEM_SDL is
# set, as cmake/own_sdl.cmake does when our SDL gave way to the system's.
CMAKE = """#!/bin/bash
echo "cmake $*" >>"$LOG"
if [ "$1" = --preset ]; then
  echo "configuration output"
  echo "configuration trouble" >&2
  status=$(head -n 1 "$STATUSES")
  sed -i 1d "$STATUSES"
  if [ -n "$SYSTEM_SDL" ]; then
    echo "Our SDL: warning: our safety patch libsdl2/x.patch does not apply exactly" >&2
    [ "$status" = 0 ] || echo "install the packages of scripts/packages-system-sdl.txt" >&2
  fi
  exit "$status"
fi
mkdir -p build/release/bin
printf '#!/bin/sh\\necho "picker ran" >>"$LOG"\\n' >build/release/bin/vorhel-colour-picker
chmod +x build/release/bin/vorhel-colour-picker
"""
# What scripts/run installs first (stand-in ensure-packages logs its arguments).
RUN_PACKAGES = "ensure-packages " + " ".join(
    line for line in (SCRIPTS / "packages-run.txt").read_text().splitlines() if not line.startswith("#"))


class FirstRun(unittest.TestCase):
    def run_script(self, statuses, system_sdl=""):
        work = pathlib.Path(scratch_directory(self, "vorhel-run-"))
        (work / "scripts").mkdir()
        shutil.copy2(SCRIPTS / "run", work / "scripts" / "run")
        for name in ("configure", "packages-run.txt", "packages-system-sdl.txt"):
            shutil.copy2(SCRIPTS / name, work / "scripts" / name)
        stand_ins = work / "stand-ins"
        stand_ins.mkdir()
        for path, body in [(work / "scripts" / "ensure-packages", 'echo "ensure-packages $*" >>"$LOG"'),
                           (stand_ins / "cmake", CMAKE)]:
            path.write_text(body if body.startswith("#!") else f"#!/bin/bash\n{body}\n")
            path.chmod(0o755)
        log = work / "calls"
        (work / "statuses").write_text("".join(f"{status}\n" for status in statuses))
        env = dict(os.environ, PATH=f"{stand_ins}:/usr/bin:/bin", LOG=str(log), STATUSES=str(work / "statuses"),
                   SYSTEM_SDL=system_sdl)
        result = subprocess.run(["bash", str(work / "scripts" / "run")], env=env, capture_output=True, text=True,
                                timeout=30)
        return work, result, log.read_text().splitlines()

    def test_says_what_the_configuration_does_and_opens_the_picker(self):
        work, result, calls = self.run_script([0])
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual([RUN_PACKAGES, "cmake --preset release", "cmake --build --preset release",
                          "picker ran"], calls)
        # One line, printed before the configuration starts; its output went
        # to the log, not to the terminal.
        lines = result.stdout.splitlines()
        self.assertEqual(1, len(lines), result.stdout)
        self.assertIn("build/run-configure.log", lines[0])
        self.assertIn("about a minute and a half", lines[0])
        self.assertEqual("", result.stderr)
        self.assertIn("configuration output", (work / "build" / "run-configure.log").read_text())

    def test_a_failed_configuration_shows_its_log(self):
        _, result, calls = self.run_script([1, 1])
        self.assertNotEqual(0, result.returncode)
        # Tried again once; nothing installed.
        self.assertEqual([RUN_PACKAGES, "cmake --preset release", "cmake --preset release"], calls)
        self.assertIn("configuration output", result.stderr)
        self.assertIn("configuration trouble", result.stderr)
        self.assertIn("build/run-configure.log", result.stderr)

    def test_the_system_sdl_installed_when_the_configuration_falls_back_on_it(self):
        _, result, calls = self.run_script([1, 0], system_sdl="1")
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual([RUN_PACKAGES, "cmake --preset release", "ensure-packages libsdl2-dev libsdl2-ttf-dev",
                          "cmake --preset release", "cmake --build --preset release", "picker ran"], calls)
        # Its line said, the rest of the log not.
        self.assertIn("Our SDL: warning: our safety patch libsdl2/x.patch", result.stderr)
        self.assertNotIn("configuration trouble", result.stderr)


if __name__ == "__main__":
    unittest.main()
