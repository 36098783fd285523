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

    def test_an_include_that_runs_upward_is_found_and_one_that_runs_down_is_not(self):
        # (file, its include, whether it runs against the rule)
        cases = [
            ("app/texts.h", '"ui/control_panel.h"', True),
            ("app/engine_binding.cpp", '"program/lifecycle.h"', True),
            ("app/ending.cpp", '"app/linux/window_system_linux.h"', True),
            ("copying/copy_colour.cpp", '"ui/control_panel.h"', True),
            ("copying/copy_colour.cpp", '"each_frame/frame_cycle.h"', True),
            ("ui/control_panel.cpp", '"each_frame/frame_cycle.h"', True),
            ("each_frame/palette.cpp", "<SDL.h>", True),
            ("contract/entry_points.h", '"app/texts.h"', True),
            ("linux_desktop/gbk_text.cpp", '"kv2d/platform_functions.h"', True),
            ("kv2d/engine.cpp", '"kv2d/linux/accessibility_server.h"', True),
            ("kv2d/engine.cpp", "<X11/Xlib.h>", True),
            ("kv2d/canvas.cpp", '"app/texts.h"', True),
            ("kv2d/linux/window.cpp", '"kv2d/engine.h"', True),
            ("kv2d/windows/window.cpp", '"kv2d/linux/accessibility_server.h"', True),
            ("tests/recorder/script.cpp", '"kv2d/engine.h"', True),
            ("program/main.cpp", '"each_frame/swatch_hit_list.h"', False),
            ("each_frame/frame_cycle.cpp", '"copying/copy_colour.h"', False),
            ("app/linux/clipboard.cpp", '"linux_desktop/gbk_text.h"', False),
            ("app/linux/keeper/keeper.cpp", '"app/linux/keeper/selection_answer.h"', False),
            ("kv2d/exports.cpp", '"kv2d/engine.h"', False),
            ("kv2d/engine.cpp", "<SDL.h>", False),
            ("kv2d/linux/accessibility/tree.h", '"kv2d/platform_functions.h"', False),
            ("tests/recorder/recorder.cpp", '"platform_probe.h"', False),
        ]
        for path, included, upward in cases:
            with self.subTest(path=path, included=included):
                self.assertEqual(len(faults(path, f"#include {included}\n")), 1 if upward else 0)

if __name__ == "__main__":
    unittest.main()
