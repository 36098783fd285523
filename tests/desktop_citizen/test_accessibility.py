"""The picker as assistive technology sees it, on Linux: one desktop session
(an Xvfb, the session bus of dbus-run-session, the accessibility bus
launcher and registry), and a real accessibility client (pyatspi) that
reads the tree, acts on it and hears its events. With no accessibility bus,
or NO_AT_BRIDGE=1, nothing of it is loaded."""

import signal
import subprocess
import time
import unittest

from accessibility_session import Client, SessionForTheClass, accessibility_libraries
from accessible_tree import BLUE_READOUT, FIRST_FRAME, GREEN_READOUT, RED_READOUT, TITLE, box_matches
from picker_session import press_return_on_box, start_picker, xdotool
from vorhel_testing import PATIENCE, VirtualScreen, cpu_ticks, end_keepers, paste, wait_until

# The roles of the table's kinds.
KINDS = {"push button": "button", "scroll bar": "bar", "label": "text"}


class Accessibility(SessionForTheClass, unittest.TestCase):

    def start(self, enabled=True, **env):
        self.session.set_enabled(enabled)
        return start_picker(self, self.session.screen, extra_env={**self.session.extra, **env})

    def client(self, *kinds):
        client = Client(kinds or ("object:state-changed:focused",))
        self.addCleanup(client.close)
        return client

    def application_of(self, client, picker, timeout=PATIENCE):
        """The picker's application, once its window's controls are told
        (they come with the frame after it joins the desktop)."""
        app = client.described_application(picker.process.pid, timeout)
        self.assertIsNotNone(app, "the picker did not appear on the accessibility desktop")
        return app

    def test_the_tree_read_from_the_picker(self):
        picker = self.start()
        client = self.client()
        app = self.application_of(client, picker)
        frame = app[0]
        self.assertEqual(frame.getRoleName(), "frame")
        self.assertEqual(frame.name, TITLE)

        # Every control and every text drawn, as the table of both platforms
        # has them (the Windows test also checks their order): names, values
        # and ranges, boxes on the screen, actions and states.
        read = []
        for child in frame:
            kind = KINDS[child.getRoleName()]
            name = child.queryText().getText(0, -1) if kind == "text" else child.name
            extents = child.queryComponent().getExtents(client.pyatspi.DESKTOP_COORDS)
            value, value_range = None, None
            if kind == "bar":
                bar = child.queryValue()
                value, value_range = bar.currentValue, (bar.minimumValue, bar.maximumValue)
            read.append((kind, name, (extents.x, extents.y, extents.width, extents.height), value, value_range))
            if kind == "button":
                action = child.queryAction()
                self.assertEqual((action.nActions, action.getName(0)), (1, "click"))
            states = child.getState()
            for state in ("STATE_SHOWING", "STATE_VISIBLE", "STATE_ENABLED"):
                self.assertTrue(states.contains(getattr(client.pyatspi, state)), (name, state))
            self.assertEqual(kind != "text", states.contains(client.pyatspi.STATE_FOCUSABLE), name)
        key = lambda node: (node[0], node[1])
        read.sort(key=key)
        expected = sorted(FIRST_FRAME, key=key)
        self.assertEqual([key(node) for node in expected], [key(node) for node in read])
        for node, (kind, name, box, value, value_range) in zip(expected, read):
            self.assertTrue(box_matches(node.box, box, picker.to_screen), (node, box))
            self.assertEqual((node.value, node.range), (value, value_range), name)

        # Served and left alone, it sleeps: no CPU time over two seconds
        # (both threads; ticks of 10 ms).
        client.pump(0.5)
        before = cpu_ticks(picker.process.pid)
        client.pump(2)
        self.assertLessEqual(cpu_ticks(picker.process.pid) - before, 1)

    def test_geometry_at_the_desktop_scale(self):
        xrdb = lambda dpi: subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True,
                                          env=self.session.env(), check=True)
        xrdb(192)
        self.addCleanup(xrdb, 96)
        self.session.set_enabled(True)
        picker = start_picker(self, self.session.screen, extra_env=self.session.extra, scale=2)
        client = self.client()
        app = self.application_of(client, picker)
        copy = client.find(app, "push button", "复制到剪贴板").queryComponent()
        extents = copy.getExtents(client.pyatspi.DESKTOP_COORDS)
        x, y = picker.to_screen(520, 560)
        self.assertEqual((extents.x, extents.y, extents.width, extents.height), (x, y, 260, 60))
        extents = copy.getExtents(client.pyatspi.WINDOW_COORDS)
        self.assertEqual((extents.x, extents.y), (1040, 1120))

    def test_a_value_set_moves_the_bar_and_is_heard(self):
        picker = self.start()
        client = self.client("object:property-change:accessible-value", "object:text-changed:insert")
        app = self.application_of(client, picker)
        red = client.find(app, "scroll bar", RED_READOUT.format(0))
        for asked, got in [(200.0, 200), (300.0, 255), (-5.0, 0), (18.0, 18)]:
            red.queryValue().currentValue = asked
            image = picker.settled_shot("a11y-value", lambda im: picker.pixel(im, 250, 250) == (got, 0, 0))
            self.assertEqual(picker.pixel(image, 250, 250), (got, 0, 0), asked)
            self.assertTrue(client.until(lambda: red.queryValue().currentValue == got), asked)
        self.assertTrue(client.until(lambda: client.heard("object:property-change:accessible-value")))
        self.assertTrue(client.until(lambda: any(e.any_data == RED_READOUT.format(18)
                                                 for e in client.heard("object:text-changed:insert"))))
        red.clearCache()
        self.assertEqual(red.name, RED_READOUT.format(18))

    def test_copy_through_its_action_and_the_box_as_an_alert(self):
        self.addCleanup(end_keepers, self.session.screen.display)  # the clipboard's keeper, after the picker
        picker = self.start()
        client = self.client()
        app = self.application_of(client, picker)
        for name, value in [(RED_READOUT.format(0), 18), (GREEN_READOUT.format(0), 52), (BLUE_READOUT.format(0), 86)]:
            client.find(app, "scroll bar", name).queryValue().currentValue = value
        picker.settled_shot("a11y-set", lambda im: picker.pixel(im, 250, 250) == (18, 52, 86))
        client.find(app, "push button", "复制到剪贴板").queryAction().doAction(0)

        alert = client.until(lambda: client.find(app, "alert"))
        self.assertTrue(alert, "no alert")
        self.assertEqual(alert.name, "复制颜色")
        # Its text once, as its label: a screen reader says an alert's
        # description as well as its labels.
        self.assertEqual(alert.description, "")
        self.assertEqual([t.queryText().getText(0, -1) for t in alert if t.getRoleName() == "label"],
                         ["已复制到剪贴板！"])
        ok = client.find(alert, "push button")
        self.assertEqual(ok.name, "确定")
        self.assertEqual(len(picker.boxes()), 1)
        ok.queryAction().doAction(0)
        self.assertTrue(wait_until(lambda: not picker.boxes(), PATIENCE), "the box stayed open")
        self.assertTrue(client.until(lambda: client.find(app, "alert") is None), "the alert stayed")
        self.assertEqual(paste(self.session.env()), "563412FF")

    def test_tab_moves_the_focus_and_is_heard(self):
        picker = self.start()
        client = self.client("object:state-changed:focused")
        self.application_of(client, picker)
        client.pump(0.5)
        # Tab: the first control (the close button); Tab: the red bar.
        xdotool(self.session.screen, "key", "--window", picker.window, "Tab")
        self.assertTrue(client.until(lambda: client.heard("object:state-changed:focused", "关闭", 1)))
        xdotool(self.session.screen, "key", "--window", picker.window, "Tab")
        self.assertTrue(client.until(lambda: client.heard("object:state-changed:focused", RED_READOUT.format(0), 1)))
        self.assertTrue(client.heard("object:state-changed:focused", "关闭", 0))
        event = client.heard("object:state-changed:focused", RED_READOUT.format(0), 1)[0]
        self.assertTrue(event.source.getState().contains(client.pyatspi.STATE_FOCUSED))
        # Served, it still ends on SIGTERM, also when the signal
        # comes while the engine holds it back, busy with the pointer (the
        # server's thread never takes it instead).
        for x in (530, 570, 610):
            picker.move(x, 240)
        picker.process.send_signal(signal.SIGTERM)
        self.assertEqual(picker.wait_exit(), 0)

    def test_the_whole_round_with_the_keyboard_is_heard(self):
        # As a screen-reader user goes: Tab to each bar and set it with keys,
        # hearing its value and readout; Tab to copy and press Space, hearing
        # the box; Return closes it; Tab to close and Space ends the picker.
        self.addCleanup(end_keepers, self.session.screen.display)
        picker = self.start()
        client = self.client("object:state-changed:focused", "object:property-change:accessible-value",
                             "object:text-changed:insert", "window:create")
        self.application_of(client, picker)
        client.pump(0.5)

        def keys(*names):
            for name in names:
                xdotool(self.session.screen, "key", "--window", picker.window, name)

        def heard_value(readout, value):
            return client.heard("object:property-change:accessible-value", source=lambda bar: (
                bar.getRoleName(), bar.queryValue().currentValue) == ("scroll bar", value)) and any(
                e.any_data == readout.format(value) for e in client.heard("object:text-changed:insert"))

        for tabs, moves, readout, value in [(("Tab", "Tab"), ("End",), RED_READOUT, 255),
                                            (("Tab",), ("Up", "Up", "Up"), GREEN_READOUT, 3),
                                            (("Tab",), ("Prior",), BLUE_READOUT, 10)]:
            keys(*tabs)
            self.assertTrue(client.until(lambda: client.heard("object:state-changed:focused", readout.format(0), 1)),
                            readout)
            keys(*moves)
            self.assertTrue(client.until(lambda: heard_value(readout, value)), readout)
        picker.settled_shot("a11y-keys", lambda im: picker.pixel(im, 250, 250) == (255, 3, 10))

        keys("Tab", "Tab")  # learn more, copy
        self.assertTrue(client.until(lambda: client.heard("object:state-changed:focused", "复制到剪贴板", 1)))
        keys("space")
        self.assertTrue(client.until(lambda: client.heard("window:create", "复制颜色",
                                                          source=lambda box: box.getRoleName() == "alert")),
                        "the box was not heard")
        boxes = wait_until(picker.boxes, PATIENCE)
        self.assertTrue(press_return_on_box(picker, boxes[0]))
        self.assertEqual(paste(self.session.env()), "0A03FFFF")

        keys("Tab")
        self.assertTrue(client.until(lambda: client.heard("object:state-changed:focused", "关闭", 1)))
        keys("space")
        self.assertEqual(picker.wait_exit(), 0)

    def test_turned_on_while_the_picker_runs(self):
        picker = self.start(enabled=False)
        client = self.client()
        time.sleep(1)
        self.assertIsNone(client.application(picker.process.pid))
        # Listening for the switch takes the module and libdbus, nothing more.
        self.assertEqual([name.split(".so")[0] for name in accessibility_libraries(picker.process.pid)],
                         ["Kelvaran 2D NOC accessibility", "libdbus-1"])
        # On, off and on again: it leaves the desktop and comes back whole.
        self.session.set_enabled(True)
        app = self.application_of(client, picker)
        self.assertEqual(len([b for b in client.walk(app) if b.getRoleName() == "scroll bar"]), 3)
        self.session.set_enabled(False)
        self.assertTrue(client.until(lambda: client.application(picker.process.pid) is None))
        self.session.set_enabled(True)
        app = self.application_of(client, picker)
        self.assertEqual(len([b for b in client.walk(app) if b.getRoleName() == "scroll bar"]), 3)

    def test_nothing_loaded_without_a_bus_or_when_turned_off(self):
        picker = self.start(NO_AT_BRIDGE="1")
        time.sleep(1)
        self.assertEqual(accessibility_libraries(picker.process.pid), [])
        self.assertIsNone(self.client().application(picker.process.pid))
        with VirtualScreen(1920, 1080) as screen:  # no accessibility bus on this desktop
            alone = start_picker(self, screen)
            time.sleep(1)
            self.assertEqual(accessibility_libraries(alone.process.pid), [])
        # Served, it has the module and libdbus, nothing else.
        served = self.start()
        self.application_of(self.client(), served)
        self.assertEqual([name.split(".so")[0] for name in accessibility_libraries(served.process.pid)],
                         ["Kelvaran 2D NOC accessibility", "libdbus-1"])


if __name__ == "__main__":
    unittest.main()
