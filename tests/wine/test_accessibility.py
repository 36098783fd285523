"""The Windows picker as a screen reader sees it, under Wine: our engine
answers Microsoft Active Accessibility. A Win32 client (helper/
accessibility_client.cpp) makes the calls NVDA and JAWS make: it reads the
tree, presses, sets and focuses through it, and hears the events, while the
keys and the screen are driven and read as in test_our_engine. The tree is
checked against the table the Linux accessibility tests use.

Everything under emulation is slow, so one picker run drives the whole
round."""

import os
import re
import subprocess
import time
import unittest

from accessible_tree import (BLUE_READOUT, BOX_OK, CLOSE, COPY, COPY_BOX_TEXT, COPY_BOX_TITLE,
                             FIRST_FRAME, GREEN_READOUT, RED_READOUT, TITLE, box_matches, node_of)
from picker_session import xdotool
from test_our_engine import IDLE_TICKS, MAIN_WINDOW_CLASS, SETTLE, WindowsPicker, WindowsUser
from vorhel_testing import cpu_ticks, mapped_files, read_text, wait_until
from wine_session import windows_build, windows_path

CLIENT = "accessibility-client.exe"
# Roles and states of Microsoft Active Accessibility (oleacc.h).
ROLES = {"button": 0x2B, "bar": 0x33, "text": 0x29}  # push button, slider, static text
ROLE_CLIENT = 0x0A
STATE_UNAVAILABLE, STATE_FOCUSED, STATE_FOCUSABLE = 0x1, 0x4, 0x100000
NAVDIR_NEXT, NAVDIR_FIRSTCHILD = 5, 7
S_OK, E_INVALIDARG, DISP_E_MEMBERNOTFOUND = 0, 0x80070057, 0x80020003


def decoded(fields):
    """A client's line of key=value words, hexadecimal texts decoded."""
    out = {}
    for word in fields:
        key, _, value = word.partition("=")
        if key in ("name", "value", "action"):
            value = None if value == "-" else bytes.fromhex(value).decode("utf-8")
        out[key] = value
    return out


class ScreenReader:
    """The client, running for the whole session: commands go in through a
    file, answers and events come back on its output."""

    def __init__(self, session):
        self.session = session
        self.commands = os.path.join(session.work, "reader-commands")
        open(self.commands, "w").close()
        self.output_path = os.path.join(session.work, "reader-output")
        self.output = open(self.output_path, "wb")
        self.process = session.start([windows_build("wine", CLIENT), MAIN_WINDOW_CLASS,
                                      windows_path(self.commands)], stdout=self.output)
        self.number = 0
        if not wait_until(lambda: "ready hook=1" in self.lines() or self.process.poll() is not None, SETTLE,
                          interval=1) or "ready hook=1" not in self.lines():
            raise AssertionError(f"the screen reader did not start: {self.lines()}")

    def lines(self):
        return read_text(self.output_path).encode("latin-1").decode("utf-8", "replace").splitlines()

    def ask(self, *words):
        """The answer's lines (without their number)."""
        self.number += 1
        prefix = f"{self.number} "
        with open(self.commands, "a") as commands:
            commands.write(prefix + " ".join(str(w) for w in words) + "\n")
        done = wait_until(lambda: prefix + "done" in self.lines(), SETTLE, interval=0.5)
        if not done:
            raise AssertionError(f"no answer to {words}: {self.lines()[-10:]}")
        return [line[len(prefix):] for line in self.lines() if line.startswith(prefix) and line != prefix + "done"]

    def result(self, *words):
        """The HRESULT of a command, as a number, and its other fields."""
        fields = decoded(self.ask(*words)[0].split())
        return int(fields.pop("hr"), 16), fields

    def tree(self):
        """The client object and its children, as dictionaries."""
        lines = self.ask("tree")
        client = decoded(lines[0].split()[1:])
        children = [decoded(line.split()[1:]) for line in lines[1:]]
        return client, children

    def events(self, kind=None, child=None):
        found = []
        for line in self.lines():
            words = line.split()
            if words[:1] == ["event"] and (kind is None or words[1] == kind) and (
                    child is None or words[2] == str(child)):
                found.append({"kind": words[1], "child": int(words[2]), **decoded(words[3:])})
        return found

    def heard(self, kind, child, timeout=SETTLE, **fields):
        """Waits for an event of that kind for that child whose fields read so."""
        def match():
            return [e for e in self.events(kind, child) if all(e.get(k) == v for k, v in fields.items())]
        return wait_until(match, timeout, interval=0.5)

    def close(self):
        if self.process.poll() is None:
            try:
                self.ask("quit")
            except AssertionError:
                pass
            try:
                self.process.wait(SETTLE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.output.close()


def dlls(picker):
    """The Windows libraries mapped into the picker's process."""
    return {os.path.basename(path).lower() for path in mapped_files(picker.process.pid)
            if path.lower().endswith(".dll")}


def box_of(child):
    return tuple(int(v) for v in child["box"].split(","))


class ScreenReaderTest(unittest.TestCase):

    def hear(self, reader, kind, child, **fields):
        self.assertTrue(reader.heard(kind, child, **fields),
                        f"not heard: {kind} {child} {fields}; last heard: {reader.lines()[-12:]}")

    def test_a_screen_reader_does_the_whole_round(self):
        with WindowsUser(cjk=True) as session:
            picker = WindowsPicker(session)
            self.addCleanup(picker.close)
            picker.first_frame("a11y-windows-first-frame")
            reader = ScreenReader(session)
            self.addCleanup(reader.close)

            # Nobody reads yet: the picker has loaded no accessibility
            # library (the libraries Wine maps for it are those it loaded),
            # and idle, it sleeps.
            self.assertIn("kelvaran 2d noc.dll", dlls(picker), "the picker's own modules")
            self.assertNotIn("oleacc.dll", dlls(picker))
            time.sleep(2)
            before = cpu_ticks(picker.process.pid)
            time.sleep(10)
            self.assertLessEqual(cpu_ticks(picker.process.pid) - before, IDLE_TICKS, "idle, nobody reading")

            # The client comes: the tree after the first frame is the table's.
            self.assertEqual(S_OK, reader.result("connect")[0])
            self.assertIn("oleacc.dll", dlls(picker))
            client, children = reader.tree()
            x, y, width, height = box_of(client)
            self.assertEqual((ROLE_CLIENT, TITLE, (800, 600)), (int(client["role"]), client["name"], (width, height)))
            to_screen = lambda left, top: (x + left, y + top)
            self.assertEqual(len(FIRST_FRAME), len(children), children)
            for node, child in zip(FIRST_FRAME, children):
                self.assertEqual((ROLES[node.kind], node.name), (int(child["role"]), child["name"]), child)
                self.assertTrue(box_matches(node.box, box_of(child), to_screen), (node, child))
                self.assertEqual("0" if node.kind == "bar" else None, child["value"], child)
                self.assertEqual("Press" if node.kind == "button" else None, child["action"], child)
                focusable = int(child["state"], 16) & STATE_FOCUSABLE
                self.assertEqual(node.kind != "text", bool(focusable), child)
            ids = {(FIRST_FRAME[i].kind, FIRST_FRAME[i].name): int(c["id"]) for i, c in enumerate(children)}
            self.assertEqual(len(FIRST_FRAME), len(set(ids.values())), "child ids are distinct")
            red, green, blue = (ids["bar", readout.format(0)] for readout in (RED_READOUT, GREEN_READOUT,
                                                                             BLUE_READOUT))
            # Where things are, and what comes next.
            copy_left, copy_top = to_screen(*node_of("button", COPY).box[:2])
            self.assertEqual(f"hit={ids['button', COPY]}",
                             reader.ask("hit", copy_left + 5, copy_top + 5)[0].split()[1])
            self.assertEqual(f"to={ids['button', CLOSE]}", reader.ask("navigate", NAVDIR_FIRSTCHILD, 0)[0].split()[1])
            self.assertEqual(f"to={red}", reader.ask("navigate", NAVDIR_NEXT, ids["button", CLOSE])[0].split()[1])

            # Tab moves the focus, heard once for the right child, and the
            # client object's focus agrees.
            picker.click(505, 100)  # the window takes the keyboard, as a person's first click gives it
            for key, expected in (("Tab", ids["button", CLOSE]), ("Tab", red)):
                heard_before = len([e for e in reader.events("focus") if e["child"] != 0])
                xdotool(picker.screen, "key", key)
                self.hear(reader, "focus", expected)
                time.sleep(2)
                focus_events = [e for e in reader.events("focus") if e["child"] != 0][heard_before:]
                self.assertEqual([expected], [e["child"] for e in focus_events])
                self.assertTrue(int(focus_events[0]["state"], 16) & STATE_FOCUSED)
                self.assertEqual(f"focus={expected}", reader.ask("focus")[0].split()[1])

            # Keys on each bar: its value and its readout's new text are
            # heard, and the bar is named by the new readout.
            for tabs, keys, bar, readout, value in ((0, ("End",), red, RED_READOUT, 255),
                                                     (1, ("Up", "Up", "Up"), green, GREEN_READOUT, 3),
                                                     (1, ("Prior",), blue, BLUE_READOUT, 10)):
                for _ in range(tabs):
                    xdotool(picker.screen, "key", "Tab")
                self.hear(reader, "focus", bar)
                for key in keys:
                    xdotool(picker.screen, "key", key)
                self.hear(reader, "value", bar, value=str(value))
                self.hear(reader, "name", ids["text", readout.format(0)], name=readout.format(value))
                self.hear(reader, "name", bar, name=readout.format(value))
            self.assertEqual((255, 3, 10), picker.preview_becomes((255, 3, 10), "a11y-windows-keys"))

            # A value set through the client moves the bar as the keyboard
            # does; what is no number is refused, what is out of range clamped.
            for text, answer, red_value in (("200", S_OK, 200), ("abc", E_INVALIDARG, 200), ("", E_INVALIDARG, 200),
                                            ("nan", E_INVALIDARG, 200), ("1e999", E_INVALIDARG, 200),
                                            ("-5", S_OK, 0), ("1e300", S_OK, 255), (" 18 ", S_OK, 18)):
                self.assertEqual(answer, reader.result("set", red, text.encode().hex() or "")[0], text)
                self.assertEqual((red_value, 3, 10),
                                 picker.preview_becomes((red_value, 3, 10), "a11y-windows-set"), text)
            self.hear(reader, "name", ids["text", RED_READOUT.format(0)], name=RED_READOUT.format(18))
            # Children that are not there, and what a control does not do.
            self.assertEqual(E_INVALIDARG, reader.result("press", 99999)[0])
            self.assertEqual(DISP_E_MEMBERNOTFOUND, reader.result("set", ids["button", COPY], "31")[0])
            self.assertEqual(DISP_E_MEMBERNOTFOUND, reader.result("press", red)[0])
            self.assertEqual(S_OK, reader.result("set", green, "52".encode().hex())[0])
            self.assertEqual((18, 52, 10), picker.preview_becomes((18, 52, 10), "a11y-windows-green"))
            # Taking the focus through the client moves the engine's.
            self.assertEqual(S_OK, reader.result("select", green)[0])
            self.hear(reader, "focus", green)
            self.assertEqual(f"focus={green}", reader.ask("focus")[0].split()[1])
            _, children = reader.tree()
            self.assertEqual(["18", "52", "10"], [c["value"] for c in children if int(c["id"]) in (red, green, blue)])

            # Copy through its default action: the box, the system's own, is
            # read through its accessible objects; meanwhile the picker still
            # answers, its controls unavailable; the clipboard holds the digits.
            self.assertEqual(S_OK, reader.result("press", ids["button", COPY])[0])
            title = COPY_BOX_TITLE.encode("gbk").hex().upper()
            box = wait_until(lambda: [l for l in reader.ask("box", title) if l != "box none"], SETTLE, interval=1)
            self.assertTrue(box, "the box did not come")
            self.assertEqual(COPY_BOX_TITLE, decoded(box[0].split()[1:])["name"], box)
            parts = [decoded(line.split()[1:]) for line in box[1:]]
            self.assertIn(COPY_BOX_TEXT, [p["name"] for p in parts], parts)
            self.assertIn(BOX_OK, [p["name"] for p in parts], parts)
            client, children = reader.tree()
            self.assertEqual(len(FIRST_FRAME), len(children))
            self.assertTrue(all(int(c["state"], 16) & STATE_UNAVAILABLE for c in children), children)
            self.assertEqual(b"0A3412FF", session.clipboard_text())
            boxes = wait_until(lambda: picker.boxes(COPY_BOX_TITLE), SETTLE, interval=1)
            subprocess.run(["xdotool", "key", "--window", str(boxes[0]), "Return"], env=picker.screen.env(),
                           check=True)
            self.assertTrue(wait_until(lambda: not picker.boxes(COPY_BOX_TITLE), SETTLE, interval=1))

            # Close through the client, which keeps its reference: the picker
            # ends with 0, and the client's next call fails without a crash
            # on either side.
            self.assertEqual(S_OK, reader.result("press", ids["button", CLOSE])[0])
            # (The exit code as Windows has it: under emulation on a busy
            # machine the server may kill a process that exits slowly after
            # its code is set, and the Linux one is then -9.)
            self.assertEqual(["exit=0"], reader.ask("exit"))
            picker.process.wait(SETTLE)
            answer, fields = reader.result("count")
            self.assertTrue(answer & 0x80000000, f"a call after the picker closed: {answer:08X} {fields}")
            reader.ask("quit")
            self.assertEqual(0, reader.process.wait(SETTLE))

            # The engine library still exports the 27 names and imports only
            # the system's libraries: test_our_engine's LibraryTest.


if __name__ == "__main__":
    unittest.main()
