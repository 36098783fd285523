#!/usr/bin/env python3
"""The functions of the picker's own Linux binaries (the program, our engine
and our SDL library, libvorhel-sdl.so.0 with SDL2, SDL2_ttf and FreeType)
that a session of the picker runs, as `bench/run` measures it: a later start
to the first frame, the mouse sweep across the window, the end.

    bench/hot_functions.py --build build/bench-release > cmake/hot_functions.txt

Their links (vorhel_hot_layout in cmake/own_runtime.cmake) lay these
functions out together ahead of the rest of their code. The kernel maps a
binary's file pages 64 KiB around each page a program touches, so a few
hundred functions spread over a megabyte of code made nearly all of it
resident; laid out together they take a fraction of it. The names are the
symbols' own (mangled for C++), as the sections of -ffunction-sections are
named. A name missing from the list (code changed since the list was made)
only costs memory, never correctness: the layout is the linker's, the list
only orders it. Run this again when the code the picker runs changes much,
and compare `bench/run`'s memory figure.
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

# The binaries laid out, in the build tree.
BINARIES = ("bin/libvorhel-sdl.so.0", "bin/Kelvaran 2D NOC.so", "bin/vorhel-colour-picker")


def library_functions(path):
    """The names of the functions a binary defines (its symbol table)."""
    result = subprocess.run(["nm", "--defined-only", path], capture_output=True, text=True, check=True)
    return {fields[2] for fields in (line.split() for line in result.stdout.splitlines())
            if len(fields) == 3 and fields[1] in "tT"}


def functions_run(callgrind_out):
    """Names of the functions with cost in a callgrind profile. By name, not
    by the object callgrind gives: it names as "???" the object of code
    outside a library's .text section, where the library's own layout puts
    these functions once the list is in use."""
    result = subprocess.run(["callgrind_annotate", "--threshold=100", "--inclusive=no", callgrind_out],
                            capture_output=True, text=True, check=True)
    names = set()
    for line in result.stdout.splitlines():
        # "file:function [object]"; a recursive call's function is "function'N".
        match = re.match(r"\s*[\d,]+ \([^)]*\)\s+(?:.*:)?([A-Za-z_][\w.]*)(?:'\d+)? \[(.*)\]$", line)
        if match:
            names.add(match.group(1))
    return names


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
                command = ["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={callgrind}",
                           picker]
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
        run = set().union(*(functions_run(os.path.join(out, path)) for path in dumps))
    defined = set().union(*(library_functions(os.path.join(build, binary)) for binary in BINARIES))
    names = sorted(run & defined)
    if not names:
        raise bench.BenchError("callgrind saw none of the binaries' functions")
    print("# The functions of the program, the engine and libvorhel-sdl.so.0 that the")
    print("# picker runs in the benchmark's session, laid out together by their links")
    print("# (vorhel_hot_layout). Made by bench/hot_functions.py; see there.")
    print("\n".join(names))


if __name__ == "__main__":
    main()
