#!/usr/bin/env python3
"""The functions of our SDL library (libvorhel-sdl.so.0: SDL2, SDL2_ttf and
FreeType) that a session of the picker runs, as `bench/run` measures it: a
later start to the first frame, the mouse sweep across the window, the end.

    bench/hot_functions.py --build build/bench-release > cmake/vorhel_sdl_hot_functions.txt

The library's link (cmake/own_sdl.cmake) lays these functions out together
at the start of its code. The kernel maps a library's pages 64 KiB around
each page a program touches, so a few hundred functions spread over a
megabyte of code made nearly all of it resident; laid out together they
take a tenth of it. A name missing from the list (code changed since the
list was made) only costs memory, never correctness: the layout is the
linker's, the list only orders it. Run this again when SDL, FreeType or the
way the picker uses them changes, and compare `bench/run`'s memory figure.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402

LIBRARY = "libvorhel-sdl.so"


def functions_of(callgrind_out, library):
    """Names of the functions with cost in the library, from callgrind_annotate."""
    result = subprocess.run(["callgrind_annotate", "--threshold=100", "--inclusive=no", callgrind_out],
                            capture_output=True, text=True, check=True)
    names = set()
    for line in result.stdout.splitlines():
        # "file:function [object]"; a recursive call's function is "function'N".
        match = re.match(r"\s*[\d,]+ \([^)]*\)\s+(?:.*:)?([A-Za-z_][\w.]*)(?:'\d+)? \[(.*)\]$", line)
        if match and library in os.path.basename(match.group(2)):
            names.add(match.group(1))
    return sorted(names)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="a release build tree with the benchmark's programs")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    picker = os.path.join(build, "bin", "vorhel-colour-picker")
    with tempfile.TemporaryDirectory(prefix="vorhel-hot-") as out:
        session = bench.Session(build, out)
        try:
            session.start_screen()
            # The first start under this HOME asks fontconfig; the list is of
            # a later start, as the benchmark measures. valgrind's own
            # environment is part of what the font choice depends on, so the
            # warm-up runs under it too.
            for counted in (False, True):
                callgrind = os.path.join(out, "callgrind.out" if counted else "warm-up.out")
                command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={callgrind}", picker]
                session.xprobe("move", *bench.PARK)
                result = subprocess.run(
                    [session.probe, "launch", *map(str, bench.PICKER_PIXEL), bench.PICKER_COLOUR, "120000",
                     os.path.join(out, "picker.log"), "--", *command],
                    env=session.env(), capture_output=True, text=True)
                fields = dict(line.partition(" ")[::2] for line in result.stdout.splitlines())
                if "pid" in fields:
                    session.groups.add(int(fields["pid"]))
                if result.returncode != 0:
                    raise bench.BenchError(f"picker under callgrind: {result.stderr.strip()}")
                pid = int(fields["pid"])
                if counted:
                    x, y, width, height = map(int, fields["window"].split())
                    session.xprobe("sweep", x, y, width, height, 200, bench.MOVE_INTERVAL_MS)
                    time.sleep(0.5)
                    # What it ran so far, written now: under valgrind its end
                    # may take longer than the session waits for it.
                    subprocess.run(["callgrind_control", "--dump", str(pid)], capture_output=True, check=True,
                                   timeout=60)
                session.end_group(pid)
        finally:
            session.close()
        # The dump (start and sweep) and what was written at the end.
        dumps = [path for path in os.listdir(out) if path.startswith("callgrind.out")]
        names = sorted(set().union(*(functions_of(os.path.join(out, path), LIBRARY) for path in dumps)))
    if not names:
        raise bench.BenchError(f"callgrind saw no function of {LIBRARY}")
    print(f"# The functions of {LIBRARY} that the picker runs in bench/run's session,")
    print("# laid out together by its link (cmake/own_sdl.cmake). Made by")
    print("# bench/hot_functions.py; see there.")
    print("\n".join(names))


if __name__ == "__main__":
    main()
