"""The picker as assistive technology is told of it after its first frame:
one table for every platform. The Linux accessibility tests (AT-SPI2) and
the Windows ones under Wine (Microsoft Active Accessibility) both read the
tree against it, so the two cannot drift apart.

Boxes are (left, top, right, bottom) in drawing pixels. A text drawn in the
frame is as wide and high as its font makes it: only where it starts is
fixed (right and bottom are None)."""

from collections import namedtuple

TITLE = "Vorhel颜色选择器   by Vorhel Software Lab"
RED_READOUT, GREEN_READOUT, BLUE_READOUT = "红色（{}）", "绿色（{}）", "蓝色（{}）"
HINT = "提示：左键单击[复制到剪贴板]将复制十六进制颜色值。"
CLOSE, LEARN_MORE, COPY = "关闭", "了解 岚穹引擎！", "复制到剪贴板"
COPY_BOX_TITLE, COPY_BOX_TEXT, BOX_OK = "复制颜色", "已复制到剪贴板！", "确定"

# kind: "button" (pressed by its action), "bar" (a value in a range),
# "text" (a label, or a text drawn in the frame).
Node = namedtuple("Node", "kind name box value range", defaults=(None, None))

BAR_RANGE = (0.0, 255.0)

FIRST_FRAME = [
    # The controls, in the order the program makes them.
    Node("button", CLOSE, (690, 560, 790, 590)),
    Node("bar", RED_READOUT.format(0), (550, 60, 750, 80), 0.0, BAR_RANGE),
    Node("bar", GREEN_READOUT.format(0), (550, 115, 750, 135), 0.0, BAR_RANGE),
    Node("bar", BLUE_READOUT.format(0), (550, 170, 750, 190), 0.0, BAR_RANGE),
    Node("text", HINT, (15, 520, 700, 550)),
    Node("button", LEARN_MORE, (15, 560, 150, 590)),
    Node("button", COPY, (520, 560, 650, 590)),
    # The texts the frame draws: the readouts.
    Node("text", RED_READOUT.format(0), (550, 30, None, None)),
    Node("text", GREEN_READOUT.format(0), (550, 85, None, None)),
    Node("text", BLUE_READOUT.format(0), (550, 140, None, None)),
]


def node_of(kind, name):
    return next(node for node in FIRST_FRAME if node.kind == kind and node.name == name)


def box_matches(expected, screen_box, to_screen, scale=1):
    """Whether a box read on the screen, (x, y, width, height), is the
    table's box, placed by to_screen (drawing pixels to screen pixels)."""
    left, top, right, bottom = expected
    x, y = to_screen(left, top)
    if right is None:
        return screen_box[:2] == (x, y)
    return tuple(screen_box) == (x, y, round((right - left) * scale), round((bottom - top) * scale))
