"""A fake Debian archive for cmake/debian_build.cmake (read by fake-fetch):
real source packages of a tiny CMake project, made with dpkg-source, each
version with its own change of Debian's, and our patches to them."""

import hashlib
import pathlib
import subprocess
import tarfile

HERE = pathlib.Path(__file__).resolve().parent

# The upstream source: files for our patches to change, and a project that
# installs them with Debian's changelog and logs each build in
# $FAKE_ARCHIVE/builds.
UPSTREAM = {
    "safe.txt": "".join(f"s{n}\n" for n in range(1, 10)),
    "fast.txt": "".join(f"f{n}\n" for n in range(1, 10)),
    "greeting.txt": "hello\n",
    "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(fake NONE)
file(APPEND "$ENV{FAKE_ARCHIVE}/builds" "${PROJECT_SOURCE_DIR} ${FAKE_OPTION}\\n")
install(FILES safe.txt fast.txt greeting.txt debian/changelog DESTINATION share)
""",
}


def our_patch(kind, file, old, new):
    """One of our patches: line OLD of FILE becomes NEW, with three lines of
    context either side, headed as ours are."""
    lines = UPSTREAM[file].splitlines()
    at = lines.index(old)
    before, after = lines[at - 3:at], lines[at + 1:at + 4]
    hunk = [" " + line for line in before] + ["-" + old, "+" + new] + [" " + line for line in after]
    return (f"Description: {file}'s {old} becomes {new}.\nKind: {kind}\nForwarded: no\nTest: none\n\n"
            f"--- a/{file}\n+++ b/{file}\n@@ -{at - 2},7 +{at - 2},7 @@\n" + "\n".join(hunk) + "\n")


def debian_patch(file, old, new):
    lines = UPSTREAM[file].splitlines()
    at = lines.index(old)
    return (f"--- a/{file}\n+++ b/{file}\n@@ -{at + 1} +{at + 1} @@\n-{old}\n+{new}\n")


def make_source(pool, version, change=None):
    """Source package fake VERSION in POOL/fake_VERSION/; CHANGE (file, line,
    replacement) is Debian's patch of that version."""
    work = pool / "work" / version
    upstream = version.rpartition("-")[0]
    tree = work / f"fake-{upstream}"
    tree.mkdir(parents=True)
    for name, text in UPSTREAM.items():
        (tree / name).write_text(text)
    with tarfile.open(work / f"fake_{upstream}.orig.tar.gz", "w:gz") as orig:
        orig.add(tree, tree.name)
    (tree / "debian" / "source").mkdir(parents=True)
    (tree / "debian" / "source" / "format").write_text("3.0 (quilt)\n")
    (tree / "debian" / "control").write_text(
        "Source: fake\nMaintainer: Nobody <nobody@example.org>\n\n"
        "Package: fake\nArchitecture: all\nDescription: fake\n fake\n")
    (tree / "debian" / "changelog").write_text(
        f"fake ({version}) unstable; urgency=medium\n\n  * Fake.\n\n"
        " -- Nobody <nobody@example.org>  Mon, 01 Jan 2024 00:00:00 +0000\n")
    if change:
        (tree / "debian" / "patches").mkdir()
        (tree / "debian" / "patches" / "debian-fix.patch").write_text(debian_patch(*change))
        (tree / "debian" / "patches" / "series").write_text("debian-fix.patch\n")
    subprocess.run(["dpkg-source", "-b", tree.name], cwd=work, check=True, capture_output=True, timeout=120)
    out = pool / f"fake_{version}"
    out.mkdir()
    for file in work.iterdir():
        if file.is_file():
            file.rename(out / file.name)
    return next(out.glob("*.dsc"))


def our_series(directory, patches):
    """Our patches (name: text) of package fake under DIRECTORY, in order."""
    fake = directory / "fake"
    fake.mkdir(parents=True, exist_ok=True)
    for name, text in patches.items():
        (fake / name).write_text(text)
    (fake / "series").write_text("".join(name + "\n" for name in patches))


def lock(path, version, dsc):
    """A lock file at PATH naming fake VERSION, whose .dsc is DSC."""
    path.write_text(f"# fake\nfake {version} {hashlib.sha256(dsc.read_bytes()).hexdigest()}\n")
