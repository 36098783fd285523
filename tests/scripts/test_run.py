"""scripts/run on a first run: one line saying what the silent configuration
does (and where its log is) before it starts, the configuration's log shown
when it fails, and the picker opened when it does not. scripts/run is run
from a copy of the checkout's scripts/, with stand-ins for ensure-packages,
cmake and the picker that log their calls."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"

CMAKE = """#!/bin/bash
echo "cmake $*" >>"$LOG"
if [ "$1" = --preset ]; then
  echo "configuration output"
  echo "configuration trouble" >&2
  exit "$CONFIGURE_STATUS"
fi
mkdir -p build/release/bin
printf '#!/bin/sh\\necho "picker ran" >>"$LOG"\\n' >build/release/bin/vorhel-colour-picker
chmod +x build/release/bin/vorhel-colour-picker
"""


class FirstRun(unittest.TestCase):
    def run_script(self, configure_status):
        work = pathlib.Path(tempfile.mkdtemp(prefix="vorhel-run-"))
        self.addCleanup(shutil.rmtree, work, True)
        (work / "scripts").mkdir()
        shutil.copy2(SCRIPTS / "run", work / "scripts" / "run")
        shutil.copy2(SCRIPTS / "packages-run.txt", work / "scripts" / "packages-run.txt")
        stand_ins = work / "stand-ins"
        stand_ins.mkdir()
        for path, body in [(work / "scripts" / "ensure-packages", 'echo "ensure-packages" >>"$LOG"'),
                           (stand_ins / "cmake", CMAKE)]:
            path.write_text(body if body.startswith("#!") else f"#!/bin/bash\n{body}\n")
            path.chmod(0o755)
        log = work / "calls"
        env = dict(os.environ, PATH=f"{stand_ins}:/usr/bin:/bin", LOG=str(log),
                   CONFIGURE_STATUS=str(configure_status))
        result = subprocess.run(["bash", str(work / "scripts" / "run")], env=env, capture_output=True, text=True,
                                timeout=30)
        return work, result, log.read_text().splitlines()

    def test_says_what_the_configuration_does_and_opens_the_picker(self):
        work, result, calls = self.run_script(0)
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual(["ensure-packages", "cmake --preset release", "cmake --build --preset release",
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
        _, result, calls = self.run_script(1)
        self.assertNotEqual(0, result.returncode)
        self.assertEqual(["ensure-packages", "cmake --preset release"], calls)
        self.assertIn("configuration output", result.stderr)
        self.assertIn("configuration trouble", result.stderr)
        self.assertIn("build/run-configure.log", result.stderr)


if __name__ == "__main__":
    unittest.main()
