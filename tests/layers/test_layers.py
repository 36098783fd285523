"""The layer rule of the README, read from the includes themselves. Top to
ground, nothing includes upward:
  the program:  program/ -> ui/, each_frame/ -> copying/ -> app/ -> contract/
                (app/<platform>/ also takes linux_desktop/)
  our engine:   kv2d/exports.cpp -> kv2d/ (core) -> kv2d/<platform>/, through
                kv2d/platform_functions.h -> linux_desktop/ -> contract/
The program never includes kv2d/, nor our engine the program; the recording
engine shares only the contract. Platform headers (SDL, X11, Win32, POSIX)
stay out of the program's parts and ground, and the engine's core takes SDL
alone."""

import pathlib
import re
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]

# The headers of the engine's core that its platform folders may include:
# the set of functions they fill and the leaf headers it names.
ENGINE_SEAM = ["kv2d/platform_functions.h", "kv2d/accessible.h", "kv2d/version.h"]

# Folder (or file) -> what its files may include by a quoted path. A path
# ending in "/" allows that folder and everything below it; "app/*" allows
# app/'s own files but not its platform folders. The longest match wins.
ALLOWED = {
    "program/": ["program/", "ui/", "each_frame/", "copying/", "app/*", "contract/"],
    "ui/": ["ui/", "copying/", "app/*", "contract/"],
    "each_frame/": ["each_frame/", "copying/", "app/*", "contract/"],
    "copying/": ["copying/", "app/*", "contract/"],
    "app/": ["app/*", "contract/"],
    "app/seam/": ["app/*", "contract/"],
    "app/linux/": ["app/*", "app/linux/", "linux_desktop/", "contract/"],
    "app/windows/": ["app/*", "app/windows/", "contract/"],
    "linux_desktop/": ["linux_desktop/", "contract/"],
    "contract/": ["contract/"],
    "kv2d/exports.cpp": ["kv2d/*", "contract/"],
    "kv2d/": ["kv2d/*", "contract/"],
    "kv2d/linux/": ["kv2d/linux/", *ENGINE_SEAM, "linux_desktop/", "contract/"],
    "kv2d/windows/": ["kv2d/windows/", *ENGINE_SEAM, "contract/"],
    "tests/recorder/": ["tests/recorder/", "contract/"],
}

# Of the folders above, where platform headers may not appear at all, and
# where only SDL's may.
PLATFORM_HEADER = re.compile(r"<(SDL|X11/|windows\.h|winuser\.h|unistd\.h|sys/|dlfcn\.h|fcntl\.h|pthread\.h|fontconfig/)")
NO_PLATFORM = ["program/", "ui/", "each_frame/", "copying/", "app/", "app/seam/", "kv2d/"]
SDL_ONLY = ["kv2d/"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def rule_for(path):
    """The longest key of ALLOWED that names path or a folder holding it."""
    keys = [k for k in ALLOWED if path == k or (k.endswith("/") and path.startswith(k))]
    return max(keys, key=len, default=None)


def allows(pattern, included):
    if pattern.endswith("/*"):
        folder = pattern[:-1]
        return included.startswith(folder) and "/" not in included[len(folder):]
    if pattern.endswith("/"):
        return included.startswith(pattern)
    return included == pattern


def faults(path, text):
    """What in text, the source of the file at path (relative to the root),
    runs against the layer rule; an empty list when nothing does."""
    key = rule_for(path)
    if key is None:
        return []
    found = []
    folder = path.rsplit("/", 1)[0] + "/"
    for kind, included in INCLUDE.findall(text):
        if kind == '"':
            if "/" not in included:
                included = folder + included  # beside the file itself
            if not any(allows(p, included) for p in ALLOWED[key]):
                found.append(f"{path} includes {included}")
        elif key in NO_PLATFORM and PLATFORM_HEADER.match("<" + included):
            if not (key in SDL_ONLY and included.startswith("SDL")):
                found.append(f"{path} includes <{included}>")
    return found


def sources():
    for folder in {key.split("/")[0] for key in ALLOWED}:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".cpp", ".h", ".c", ".inc"):
                yield path.relative_to(ROOT).as_posix()


class Layers(unittest.TestCase):
    def test_the_tree_keeps_the_rule(self):
        found = []
        for path in sources():
            found += faults(path, (ROOT / path).read_text(errors="replace"))
        self.assertEqual(found, [])

    def test_includes_that_run_upward_are_found(self):
        upward = [
            ("app/texts.h", '#include "ui/control_panel.h"'),
            ("app/engine_binding.cpp", '#include "program/lifecycle.h"'),
            ("app/ending.cpp", '#include "app/linux/window_system_linux.h"'),
            ("copying/copy_colour.cpp", '#include "ui/control_panel.h"'),
            ("copying/copy_colour.cpp", '#include "each_frame/frame_cycle.h"'),
            ("ui/control_panel.cpp", '#include "each_frame/frame_cycle.h"'),
            ("each_frame/palette.cpp", "#include <SDL.h>"),
            ("contract/entry_points.h", '#include "app/texts.h"'),
            ("linux_desktop/gbk_text.cpp", '#include "kv2d/platform_functions.h"'),
            ("kv2d/engine.cpp", '#include "kv2d/linux/accessibility_server.h"'),
            ("kv2d/engine.cpp", "#include <X11/Xlib.h>"),
            ("kv2d/canvas.cpp", '#include "app/texts.h"'),
            ("kv2d/linux/window.cpp", '#include "kv2d/engine.h"'),
            ("kv2d/windows/window.cpp", '#include "kv2d/linux/accessibility_server.h"'),
            ("tests/recorder/script.cpp", '#include "kv2d/engine.h"'),
        ]
        for path, line in upward:
            with self.subTest(path=path, line=line):
                self.assertEqual(len(faults(path, line + "\n")), 1)

    def test_includes_that_run_down_pass(self):
        downward = [
            ("program/main.cpp", '#include "each_frame/swatch_hit_list.h"'),
            ("each_frame/frame_cycle.cpp", '#include "copying/copy_colour.h"'),
            ("app/linux/clipboard.cpp", '#include "linux_desktop/gbk_text.h"'),
            ("app/linux/keeper/keeper.cpp", '#include "app/linux/keeper/selection_answer.h"'),
            ("kv2d/exports.cpp", '#include "kv2d/engine.h"'),
            ("kv2d/engine.cpp", "#include <SDL.h>"),
            ("kv2d/linux/accessibility/tree.h", '#include "kv2d/platform_functions.h"'),
            ("tests/recorder/recorder.cpp", '#include "platform_probe.h"'),
        ]
        for path, line in downward:
            with self.subTest(path=path, line=line):
                self.assertEqual(faults(path, line + "\n"), [])


if __name__ == "__main__":
    unittest.main()
