"""The window's shared memory (the X11 framebuffer that SDL hands the X
server) is the user's alone: no other local user can attach it and draw into
the picker's window or read it. The real picker with our engine, under a
private Xvfb."""

import unittest

from picker_session import start_picker
from vorhel_testing import VirtualScreen, require_our_patch

PERMISSION_BITS = 0o777


def segments_created_by(pid):
    """(id, permission bits) of every System V shared-memory segment that the
    process created (the kernel's own table: ipcs -m -p reads the same)."""
    with open("/proc/sysvipc/shm") as table:
        header = table.readline().split()
        rows = [dict(zip(header, line.split())) for line in table]
    return [(int(row["shmid"]), int(row["perms"], 8) & PERMISSION_BITS) for row in rows if int(row["cpid"]) == pid]


class SharedMemory(unittest.TestCase):

    def test_the_window_segment_is_private_to_the_user(self):
        require_our_patch(self, "libsdl2/x11-framebuffer-private-shm.patch")
        with VirtualScreen(1024, 768) as screen:
            picker = start_picker(self, screen)
            segments = segments_created_by(picker.process.pid)
            self.assertTrue(segments, "the picker draws through no shared memory; this test then shows nothing")
            for shmid, mode in segments:
                self.assertEqual(oct(mode), oct(0o600), f"segment {shmid}")


if __name__ == "__main__":
    unittest.main()
