"""scripts/ensure-packages for a user other than root: every change to the
system (an added architecture included) goes through sudo, and nothing is
run when nothing is missing. dpkg, apt-get, sudo and id are stand-ins that
log their calls."""

import os
import pathlib
import subprocess
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "ensure-packages"

STAND_INS = {
    "id": 'echo "${FAKE_UID}"',
    # Installed: only "present" (and its foreign architecture none yet).
    "dpkg-query": '[ "${@: -1}" = present ] && echo "install ok installed"; exit 0',
    "dpkg": 'echo "dpkg $*" >>"$LOG"',
    "apt-get": 'echo "apt-get $* uid=${FAKE_UID}" >>"$LOG"',
    "sudo": 'echo "sudo $1" >>"$LOG"; FAKE_UID=0 "$@"',
    "env": 'while [[ "$1" == *=* ]]; do export "$1"; shift; done; "$@"',
}

# uid, packages asked for, the calls expected, in order.
CASES = [
    ("non-root, a foreign architecture", "1000", ["present", "wine32:i386"],
     ["sudo dpkg", "dpkg --add-architecture i386", "sudo apt-get", "apt-get update -qq uid=0", "sudo env",
      "apt-get install -y -qq --no-install-recommends wine32:i386 uid=0"]),
    ("root", "0", ["present", "wine32:i386", "xvfb"],
     ["dpkg --add-architecture i386", "apt-get update -qq uid=0",
      "apt-get install -y -qq --no-install-recommends wine32:i386 xvfb uid=0"]),
    ("nothing missing", "1000", ["present"], []),
]


class EnsurePackages(unittest.TestCase):
    def test_changes_to_the_system_go_through_sudo(self):
        for name, uid, packages, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="vorhel-ensure-") as work:
                bin_dir = pathlib.Path(work)
                for command, body in STAND_INS.items():
                    path = bin_dir / command
                    path.write_text(f"#!/bin/bash\n{body}\n")
                    path.chmod(0o755)
                # dpkg --print-foreign-architectures knows none.
                log = bin_dir / "log"
                env = dict(os.environ, PATH=f"{bin_dir}:/usr/bin:/bin", FAKE_UID=uid, LOG=str(log))
                run = subprocess.run(["bash", str(SCRIPT), *packages], env=env, capture_output=True,
                                     text=True, timeout=30)
                self.assertEqual(run.returncode, 0, run.stderr)
                calls = log.read_text().splitlines() if log.exists() else []
                calls = [c for c in calls if c != "dpkg --print-foreign-architectures"]
                self.assertEqual(calls, expected)


if __name__ == "__main__":
    unittest.main()
