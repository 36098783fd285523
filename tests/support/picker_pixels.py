"""What a person sees of the picker, as pixels of its 800 by 600 drawing
space. One table for every engine: the end-to-end tests of the Linux picker
and the tests of the Windows picker under Wine both check these, so the two
engines cannot drift apart.

`pixel` below is a function of (x, y) in drawing pixels that gives the
(red, green, blue) on screen there."""

from palette import SWATCH_COLOURS

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
PREVIEW_CENTRE = (250, 250)
# Buttons: (left, top, right, bottom).
BUTTONS = {"close": (690, 560, 790, 590), "learn-more": (15, 560, 150, 590), "copy": (520, 560, 650, 590)}
# The scroll bars' tops; each bar runs from x 550 to 790, 20 pixels high.
SCROLL_BAR_TOPS = {"red": 60, "green": 115, "blue": 170}
READOUT_Y = {"red": 30, "green": 85, "blue": 140}


def near(actual, expected, tolerance=3):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def swatch_centre(order):
    column, row = divmod(order - 1, 7)
    return 530 + 40 * column, 240 + 40 * row


def button_centre(name):
    left, top, right, bottom = BUTTONS[name]
    return (left + right) // 2, (top + bottom) // 2


def readout_pixels(pixel, channel):
    """The pixels of one readout's line (x 550 to 700, 22 rows from its y)."""
    y0 = READOUT_Y[channel]
    return [pixel(x, y) for y in range(y0, y0 + 22) for x in range(550, 700)]


def is_yellow(p):
    return p[0] > 150 and p[1] > 150 and p[2] < 90


def is_red_text(p):
    return p[0] > 150 and p[1] < 90


def _exact(pixel, expectations):
    return [f"{what} at {place}: {pixel(*place)}, not {colour}"
            for what, places, colour in expectations for place in places if pixel(*place) != colour]


def first_frame_faults(pixel):
    """What differs from the first frame: a list of faults, empty when none."""
    faults = _exact(pixel, [
        ("background", [(505, 100), (795, 5), (250, 505)], BLACK),
        # The preview: black (every channel starts at 0), framed in white one
        # pixel outside its fill.
        ("preview", [PREVIEW_CENTRE, (16, 250), (498, 250), (250, 16), (250, 498)], BLACK),
        ("preview's outline", [(15, 250), (499, 250), (250, 15), (250, 499)], WHITE),
        # The white grid on the swatches' edges.
        ("grid line", [(510, 250), (549, 250), (550, 250), (789, 490), (530, 220), (530, 499)], WHITE),
    ])
    # The 49 swatches at their centres.
    for order, colour in enumerate(SWATCH_COLOURS, start=1):
        if not near(pixel(*swatch_centre(order)), colour):
            faults.append(f"swatch {order}: {pixel(*swatch_centre(order))}, not {colour}")
    # A yellow readout inside each readout box.
    for channel in READOUT_Y:
        if not any(is_yellow(p) for p in readout_pixels(pixel, channel)):
            faults.append(f"no yellow text in the {channel} readout")
    # The buttons: translucent white faces over black, with red text.
    for name, (left, top, right, bottom) in BUTTONS.items():
        face = pixel(left + 3, top + 3)
        if not near(face, (100, 100, 100), 8):
            faults.append(f"button {name}'s face: {face}")
        inside = [pixel(x, y) for x in range(left, right) for y in range(top, bottom)]
        if sum(1 for p in inside if is_red_text(p)) <= 20:
            faults.append(f"no red text on button {name}")
    hint = [pixel(x, y) for x in range(15, 700) for y in range(520, 550)]
    if sum(1 for p in hint if is_red_text(p)) <= 100:
        faults.append("no red hint text")
    for channel, top in SCROLL_BAR_TOPS.items():
        if not near(pixel(740, top + 10), (100, 100, 100), 8):
            faults.append(f"{channel} scroll bar's track: {pixel(740, top + 10)}")
    return faults


def hovered(pixel, order=1):
    """True when swatch `order` shows enlarged (a person sees it at once)."""
    x, y = swatch_centre(order)
    return near(pixel(x - 35, y - 35), SWATCH_COLOURS[order - 1])


def hover_faults(pixel, order=1):
    """What differs from swatch `order` hovered: an 80 by 80 square centred
    on it, outlined in white, over the preview's edge."""
    x, y = swatch_centre(order)
    colour = SWATCH_COLOURS[order - 1]
    faults = [f"enlarged swatch at {place}: {pixel(*place)}"
              for place in [(x - 39, y - 39), (x + 38, y + 38)] if not near(pixel(*place), colour)]
    faults += _exact(pixel, [
        ("enlarged swatch's outline", [(x - 40, y), (x + 39, y), (x, y - 40), (x, y + 39)], WHITE),
        ("beside the enlarged swatch", [(x - 41, y)], BLACK),
    ])
    return faults
