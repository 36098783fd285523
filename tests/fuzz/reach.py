#!/usr/bin/env python3
"""How far each fuzz target's seeds reach: the functions of what it
exists to test (its sources, or the files and directories fuzzers.cmake
names for it) that running its seeds alone calls, by clang's source-based
coverage.

    tests/fuzz/reach.py [FUZZ_BUILD]

FUZZ_BUILD is the fuzz targets' build tree (by default the fuzz preset's,
build/fuzz/tests/fuzz/targets, built first); a tree of the same targets
built with coverage is configured from its settings beside it
(FUZZ_BUILD-reach, from targets/ here) and built with two jobs. Needs llvm-profdata and
llvm-cov (Debian's llvm-14). Prints one line per target and per file."""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CARRIED = ["CMAKE_PREFIX_PATH", "VORHEL_GENERATED_INCLUDE", "VORHEL_SDL_SOURCE_freetype",
           "VORHEL_SDL_SOURCE_libsdl2-ttf"]


def tool(name):
    for candidate in (name, name + "-14"):
        if shutil.which(candidate):
            return candidate
    sys.exit(f"{name} not found: install llvm-14")


def cache_values(build):
    values = {}
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            match = re.match(r"([^#/][^:]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match and match.group(1) in CARRIED:
                values[match.group(1)] = match.group(2)
    return values


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                            os.path.join(ROOT, "build/fuzz/tests/fuzz/targets"))
    reach_build = build.rstrip("/") + "-reach"
    defines = [f"-D{name}={value}" for name, value in cache_values(build).items()]
    for step in (["cmake", "-S", os.path.join(HERE, "targets"), "-B", reach_build, "-G", "Ninja",
                  "-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_BUILD_TYPE=Debug",
                  "-DVORHEL_FUZZ_REACH=ON", *defines],
                 ["cmake", "--build", reach_build, "-j2"]):
        done = subprocess.run(step, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit(done.stdout[-4000:] + done.stderr[-4000:])
    profdata, cov = tool("llvm-profdata"), tool("llvm-cov")
    for listing in sorted(glob.glob(os.path.join(reach_build, "reach", "*"))):
        name = os.path.basename(listing)
        with open(listing) as paths:
            measured = [line.strip() for line in paths if line.strip()]
        seeds = [d for d in (os.path.join(HERE, "corpus", name), os.path.join(reach_build, "seeds", name))
                 if os.path.isdir(d)]
        target = os.path.join(reach_build, name)
        with tempfile.TemporaryDirectory() as work:
            raw = os.path.join(work, "run.profraw")
            # -runs=0: the seeds alone, each once.
            subprocess.run([target, "-runs=0", *seeds], env={**os.environ, "LLVM_PROFILE_FILE": raw},
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            merged = os.path.join(work, "run.profdata")
            subprocess.run([profdata, "merge", "-sparse", raw, "-o", merged], check=True)
            exported = subprocess.run([cov, "export", "-summary-only", "-instr-profile", merged, target, *measured],
                                      check=True, capture_output=True, text=True).stdout
        data = json.loads(exported)["data"][0]
        total = data["totals"]["functions"]
        count = sum(1 for d in seeds for file in os.listdir(d) if not file.startswith("."))
        print(f"{name}: {total['covered']} of {total['count']} functions ({total['percent']:.0f}%), {count} seeds")
        for entry in data["files"]:
            functions = entry["summary"]["functions"]
            path = os.path.relpath(entry["filename"], ROOT) if entry["filename"].startswith(ROOT) else entry["filename"]
            print(f"    {path}: {functions['covered']} of {functions['count']}")


if __name__ == "__main__":
    main()
