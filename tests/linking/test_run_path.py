"""No binary of the build tree looks for its libraries in the current
directory: an empty or relative entry in a run-time path (DT_RUNPATH or
DT_RPATH) makes the dynamic loader search the directory the program was
started in, so a stray or hostile libX11.so.6 there would be loaded into a
test, a benchmark or the picker. Every ELF file of the build tree is read,
each is resolved by the dynamic loader from a directory holding a fake
libX11.so.6, and the programs are started there."""

import os
import pathlib
import subprocess
import tempfile
import unittest

from vorhel_testing import BUILD_DIR, PROGRAM_DIR, base_env

CC = os.environ.get("VORHEL_C_COMPILER", "cc")
LOADER = "/lib64/ld-linux-x86-64.so.2"
FAKE = "libX11.so.6"
# The fake's constructor leaves this file in the current directory and ends
# the process with this status, before the program's own code runs.
MARKER = "fake-libX11-was-loaded"
FAKE_EXIT = 97
# Programs of the build tree started in the fake's directory, each with
# arguments that end it at once when it runs (none needs a display).
STARTED = [
    ("bin/vorhel-colour-picker", "--version"),
    ("bin/vorhel-colour-picker-test", "--version"),
    ("bin/vorhel-clipboard-keeper", ":none"),
    ("tests/desktop/desktop_tests", "--gtest_list_tests"),
]


def elf_kind(path):
    """'exec' or 'dyn' for an executable or a shared object, else None."""
    try:
        with open(path, "rb") as file:
            head = file.read(18)
    except OSError:
        return None
    if len(head) < 18 or head[:4] != b"\x7fELF":
        return None
    return {2: "exec", 3: "dyn"}.get(int.from_bytes(head[16:18], "little"))


def build_tree_elves():
    """Every executable and shared object of this build tree (not of the
    build trees a test makes inside it, such as the package's release tree,
    which the package's test reads)."""
    found = []
    for directory, subdirectories, names in os.walk(BUILD_DIR):
        subdirectories[:] = [name for name in subdirectories
                             if not os.path.exists(os.path.join(directory, name, "CMakeCache.txt"))]
        for name in names:
            path = os.path.join(directory, name)
            if not os.path.islink(path) and elf_kind(path):
                found.append(path)
    return sorted(found)


def run_paths(path):
    """Every entry of the file's DT_RUNPATH and DT_RPATH, in order."""
    dynamic = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    entries = []
    for line in dynamic.splitlines():
        if "(RUNPATH)" in line or "(RPATH)" in line:
            entries += line.rpartition("[")[2].removesuffix("]").split(":")
    return entries


def make_fake_x11(directory):
    """A libX11.so.6 that defines every symbol the real one exports (so that
    the loader takes it whole) and whose constructor leaves MARKER in the
    current directory and ends the process."""
    real = subprocess.run([CC, f"-print-file-name={FAKE}"], check=True, capture_output=True,
                          text=True).stdout.strip()
    symbols = subprocess.run(["nm", "-D", "--defined-only", "-S", real], check=True, capture_output=True,
                             text=True).stdout
    lines = ["#include <fcntl.h>", "#include <unistd.h>",
             "__attribute__((constructor)) static void fake_loaded(void) {",
             f'  close(open("{MARKER}", O_WRONLY | O_CREAT, 0600));',
             f"  _exit({FAKE_EXIT});", "}"]
    for line in symbols.splitlines():
        fields = line.split()
        name, kind = fields[-1], fields[-2]
        if kind in "TtWi":
            lines.append(f"void {name}(void) {{}}")
        elif kind in "DdBbRrVv":
            size = int(fields[1], 16) if len(fields) == 4 else 8
            lines.append(f"char {name}[{max(size, 1)}];")
    source = os.path.join(directory, "fake.c")
    with open(source, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")
    subprocess.run([CC, "-shared", "-fPIC", "-w", f"-Wl,-soname,{FAKE}", "-o", os.path.join(directory, FAKE),
                    source], check=True, capture_output=True)
    os.remove(source)


def clean_env():
    env = base_env()
    for name in ("LD_LIBRARY_PATH", "LD_PRELOAD"):
        env.pop(name, None)
    return env


class RunPath(unittest.TestCase):

    def test_no_entry_is_empty_or_relative(self):
        elves = build_tree_elves()
        self.assertIn(os.path.join(PROGRAM_DIR, "vorhel-colour-picker"), elves)
        faults = {}
        for path in elves:
            bad = [entry for entry in run_paths(path)
                   if not entry.startswith(("$ORIGIN", "${ORIGIN}", "/"))]
            if bad:
                faults[os.path.relpath(path, BUILD_DIR)] = bad
        self.assertEqual({}, faults)

    def test_a_library_in_the_current_directory_is_never_loaded(self):
        with tempfile.TemporaryDirectory(prefix="vorhel-cwd-") as cwd:
            make_fake_x11(cwd)
            fake = os.path.join(cwd, FAKE)
            # As the dynamic loader resolves each file from there (without
            # running it).
            taken = {}
            for path in build_tree_elves():
                listed = subprocess.run([LOADER, "--list", path], cwd=cwd, env=clean_env(),
                                        capture_output=True, text=True, timeout=60).stdout
                for line in listed.splitlines():
                    # "name => file (address)", or "file (address)" when
                    # the file is the name itself, relative.
                    name, _, found = line.strip().rpartition(" => ")
                    found = found.rpartition(" (")[0]
                    if os.path.realpath(os.path.join(cwd, found)) == fake:
                        taken[os.path.relpath(path, BUILD_DIR)] = name or found
            with self.subTest("resolved"):
                self.assertEqual({}, taken)
            # And as the programs start there.
            for program, argument in STARTED:
                with self.subTest(program):
                    marker = os.path.join(cwd, MARKER)
                    if os.path.exists(marker):
                        os.remove(marker)
                    started = subprocess.run([os.path.join(BUILD_DIR, program), argument], cwd=cwd,
                                             env=clean_env(), capture_output=True, text=True, timeout=60)
                    self.assertFalse(os.path.exists(marker), program)
                    self.assertNotEqual(FAKE_EXIT, started.returncode, program)


if __name__ == "__main__":
    unittest.main()
