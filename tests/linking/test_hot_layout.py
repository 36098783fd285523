"""The hot functions' linker scripts (cmake/hot_layout.cmake) as a
configuration makes them: laid out with the real compiler, and with
compilers whose linker prints or takes its script otherwise, where the build
goes on without them (never a stopped configuration, never a stale script
left behind)."""

import os
import pathlib
import subprocess
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
CMAKE = os.environ.get("VORHEL_CMAKE", "cmake")
CC = os.environ.get("VORHEL_C_COMPILER", "cc")

# name, the compiler driver's script (None: the real one), and why the layout
# is left out ("" when it is made).
COMPILERS = [
    ("the real compiler", None, ""),
    ("a linker that prints no script", "#!/bin/sh\nexit 0\n",
     "the linker printed no script with a .text section to lay them out in"),
    ("a linker whose script has no .text section",
     "#!/bin/sh\nprintf 'version\\n==========\\nSECTIONS\\n{\\n  .data : { *(.data) }\\n}\\n==========\\n'\n",
     "the linker printed no script with a .text section to lay them out in"),
    ("a linker that refuses the laid-out script",
     f'#!/bin/sh\ncase "$*" in *-Wl,-T,*) exit 1;; esac\nexec {CC} "$@"\n',
     "the linker refused the laid-out script (1)"),
    ("a compiler that fails", "#!/bin/sh\nexit 4\n", "the linker's script could not be read"),
]


class HotLayout(unittest.TestCase):
    def test_made_with_the_real_linker_and_left_out_otherwise(self):
        for name, driver, why in COMPILERS:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="vorhel-hot-") as work:
                work = pathlib.Path(work)
                hot = work / "hot.txt"
                hot.write_text("# a comment\nmain\nhot_one\n")
                compiler = CC
                if driver is not None:
                    compiler = work / "cc"
                    compiler.write_text(driver)
                    compiler.chmod(0o755)
                layout = work / "layout"
                layout.mkdir()
                # What an earlier configuration left.
                for kind in ("shared", "pie"):
                    (layout / f"{kind}.ld").write_text("stale\n")
                run = subprocess.run([CMAKE, f"-DCOMPILER={compiler}", f"-DLIST={hot}", f"-DDIRECTORY={layout}",
                                      "-P", str(HERE / "make_layout.cmake")],
                                     capture_output=True, text=True, timeout=300)
                self.assertEqual(0, run.returncode, run.stderr)
                said = [line for line in run.stderr.splitlines() if line.startswith("without the layout because: ")]
                self.assertEqual(1, len(said), run.stderr)
                self.assertTrue(said[0].removeprefix("without the layout because: ").startswith(why), said[0])
                if why:
                    self.assertEqual([], sorted(path.name for path in layout.iterdir()))
                    continue
                self.assertEqual(["pie.ld", "shared.ld"], sorted(path.name for path in layout.iterdir()))
                for kind in ("shared", "pie"):
                    script = (layout / f"{kind}.ld").read_text()
                    self.assertRegex(script, r"\n  \.text +:\n  \{\n    \*\(\.text\.main\)\n    \*\(\.text\.hot_one\)\n")
                    # A program laid out by it puts main first in .text.
                    source = work / "two.c"
                    source.write_text("int cold(int x) { return x * 3; }\nint main(void) { return cold(1) - 3; }\n")
                    binary = work / f"two-{kind}"
                    subprocess.run([CC, f"-{kind}", "-ffunction-sections", f"-Wl,-T,{layout / f'{kind}.ld'}",
                                    "-o", str(binary), str(source)], check=True, capture_output=True, timeout=120)
                    symbols = subprocess.run(["nm", "-n", str(binary)], check=True, capture_output=True,
                                             text=True).stdout
                    code = [line.split()[2] for line in symbols.splitlines()
                            if len(line.split()) == 3 and line.split()[2] in ("main", "cold")]
                    self.assertEqual(["main", "cold"], code)


if __name__ == "__main__":
    unittest.main()
