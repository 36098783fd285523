"""Writes the seeds of the font target into a directory: tiny fonts made
here, each a few hundred bytes, that between them take every path of
opening a face the target exists for.

    font_seeds.py DIRECTORY

- outline.ttf: TrueType outlines, glyph locations of two bytes, a glyph
  made of two others, an empty glyph, kerning pairs;
- outline-long.ttf: the same with locations of four bytes;
- outline-strike.ttf: the first with bitmaps of three glyphs embedded, one
  strike of 16 pixels;
- two-faces.ttc: a collection of both, each a face of its own;
- strike.bdf: a font of bitmaps, one strike of 12 pixels.

Their glyphs: A, V, B (A over V, a composite), space (empty) and U+4E2D (a
square), as the target's text asks for them."""

import os
import struct
import sys

UNITS = 1024
FAMILY = "Seed Sans"


def simple_glyph(contours):
    """A glyph of contours, each a list of (x, y, on_curve) in font units."""
    points = [point for contour in contours for point in contour]
    xs = [x for x, _, _ in points]
    ys = [y for _, y, _ in points]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for contour in contours:
        end += len(contour)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes(1 if on else 0 for _, _, on in points)
    for axis in (0, 1):
        last = 0
        for point in points:
            data += struct.pack(">h", point[axis] - last)
            last = point[axis]
    return data


def composite_glyph(parts, box):
    """A glyph made of (glyph, dx, dy) parts."""
    data = struct.pack(">hhhhh", -1, *box)
    for i, (glyph, dx, dy) in enumerate(parts):
        flags = 0x0001 | 0x0002  # word arguments, which are offsets
        if i + 1 < len(parts):
            flags |= 0x0020  # more components
        data += struct.pack(">HHhh", flags, glyph, dx, dy)
    return data


# .notdef, A, V, B (A over V), space, U+4E2D
GLYPHS = [
    simple_glyph([[(100, 0, True), (100, 700, True), (500, 700, True), (500, 0, True)],
                  [(150, 50, True), (450, 50, True), (450, 650, True), (150, 650, True)]]),
    simple_glyph([[(0, 0, True), (300, 700, True), (600, 0, True), (300, 200, False)]]),
    simple_glyph([[(0, 700, True), (300, 0, True), (600, 700, True)]]),
    composite_glyph([(1, 0, 0), (2, 0, 100)], (0, 0, 600, 800)),
    b"",
    simple_glyph([[(50, -100, True), (50, 800, True), (950, 800, True), (950, -100, True)],
                  [(450, 100, True), (550, 100, True), (550, 600, False), (450, 600, True)]]),
]
ADVANCES = [600, 650, 650, 650, 300, 1024]
CHARACTERS = {ord("A"): 1, ord("V"): 2, ord("B"): 3, ord(" "): 4, 0x4E2D: 5}
KERNING = [(1, 2, -80), (2, 1, -60)]


def search_fields(count, unit):
    power = 1
    while power * 2 <= count:
        power *= 2
    return power * unit, power.bit_length() - 1, (count - power) * unit


def cmap_table():
    codes = sorted(CHARACTERS) + [0xFFFF]
    count = len(codes)
    ends = b"".join(struct.pack(">H", c) for c in codes)
    starts = ends
    deltas = b"".join(struct.pack(">H", (CHARACTERS.get(c, 0) - c) % 65536 if c != 0xFFFF else 1)
                      for c in codes)
    offsets = b"\0\0" * count
    body = struct.pack(">H", count * 2) + struct.pack(">HHH", *search_fields(count, 2))
    subtable = body + ends + b"\0\0" + starts + deltas + offsets
    subtable = struct.pack(">HHH", 4, 6 + len(subtable), 0) + subtable
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + subtable


def kern_table():
    pairs = b"".join(struct.pack(">HHh", *pair) for pair in sorted(KERNING))
    subtable = struct.pack(">HHHH", len(KERNING), *search_fields(len(KERNING), 6)) + pairs
    return struct.pack(">HH", 0, 1) + struct.pack(">HHH", 0, 6 + len(subtable), 0x0001) + subtable


def name_table(family):
    names = [(1, family), (2, "Regular"), (4, family + " Regular"), (6, family.replace(" ", "") + "-Regular")]
    records = b""
    strings = b""
    for name_id, text in names:
        encoded = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(encoded), len(strings))
        strings += encoded
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def outline_tables(long_locations, family):
    glyf = b""
    locations = []
    for glyph in GLYPHS:
        locations.append(len(glyf))
        glyf += glyph + b"\0" * (-len(glyph) % 4)
    locations.append(len(glyf))
    if long_locations:
        loca = b"".join(struct.pack(">I", offset) for offset in locations)
    else:
        loca = b"".join(struct.pack(">H", offset // 2) for offset in locations)
    count = len(GLYPHS)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS, 0, 0,
                       0, -100, 950, 800, 0, 8, 2, 1 if long_locations else 0, 0)
    hhea = struct.pack(">IhhhHhhhhhh4hhH", 0x00010000, 800, -200, 0, max(ADVANCES), 0, 0, 950, 1, 0, 0,
                       0, 0, 0, 0, 0, count)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, count, 8, 2, 7, 2, 2, 0, 0, 0, 0, 0, 0, 2, 1)
    hmtx = b"".join(struct.pack(">Hh", advance, 0) for advance in ADVANCES)
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    return {b"cmap": cmap_table(), b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
            b"kern": kern_table(), b"loca": loca, b"maxp": maxp, b"name": name_table(family), b"post": post}


def strike_tables(ppem):
    """Embedded bitmaps of A, V and B (glyphs 1 to 3) at ppem pixels per em:
    one strike, one index of offsets, byte-aligned images."""
    images = [[0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x42],
              [0x42, 0x42, 0x42, 0x42, 0x24, 0x24, 0x18, 0x18],
              [0x7C, 0x42, 0x42, 0x7C, 0x42, 0x42, 0x42, 0x7C]]
    ebdt = struct.pack(">I", 0x00020000)
    offsets = []
    for rows in images:
        offsets.append(len(ebdt) - 4)
        ebdt += struct.pack(">BBbbB", 8, 8, 0, 8, 9) + bytes(rows)
    offsets.append(len(ebdt) - 4)
    first, last = 1, len(images)
    index = struct.pack(">HHI", 1, 1, 4) + b"".join(struct.pack(">I", o) for o in offsets)
    array = struct.pack(">HHI", first, last, 8)
    metrics = struct.pack(">bbBbbbbbbbbb", 8, -2, 9, 1, 0, 0, 0, 0, 8, -2, 0, 0)
    size = struct.pack(">IIII", 8 + 48, len(array) + len(index), 1, 0) + metrics + metrics
    size += struct.pack(">HHBBBb", first, last, ppem, ppem, 1, 1)
    eblc = struct.pack(">II", 0x00020000, 1) + size + array + index
    return {b"EBDT": ebdt, b"EBLC": eblc}


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(faces):
    """One font file of faces (each a dict of tables): a plain font for
    one, a collection for more. Tables are 4-byte aligned, after every
    face's directory."""
    collection = len(faces) > 1
    header_size = 12 + 4 * len(faces) if collection else 0
    directory_sizes = [12 + 16 * len(tables) for tables in faces]
    data_at = header_size + sum(directory_sizes)
    directories = b""
    data = b""
    for tables in faces:
        tags = sorted(tables)
        directory = struct.pack(">IHHHH", 0x00010000, len(tags), *search_fields(len(tags), 16))
        for tag in tags:
            table = tables[tag]
            directory += struct.pack(">4sIII", tag, checksum(table), data_at + len(data), len(table))
            data += table + b"\0" * (-len(table) % 4)
        directories += directory
    if not collection:
        return directories + data
    offsets = []
    at = header_size
    for size in directory_sizes:
        offsets.append(at)
        at += size
    header = struct.pack(">4sII", b"ttcf", 0x00010000, len(faces)) + b"".join(struct.pack(">I", o) for o in offsets)
    return header + directories + data


def bdf_strike():
    """A font of bitmaps: one strike of 12 pixels, the same characters."""
    rows = {
        "A": ["18", "24", "42", "42", "7E", "42", "42", "42"],
        "V": ["42", "42", "42", "42", "24", "24", "18", "18"],
        "B": ["7C", "42", "42", "7C", "42", "42", "42", "7C"],
        "space": [],
        "uni4E2D": ["10", "FE", "92", "92", "FE", "10", "10", "10"],
    }
    codes = {"A": 65, "V": 86, "B": 66, "space": 32, "uni4E2D": 0x4E2D}
    lines = ["STARTFONT 2.1", "FONT -seed-sans-medium-r-normal--12-120-75-75-c-80-iso10646-1",
             "SIZE 12 75 75", "FONTBOUNDINGBOX 8 12 0 -2", "STARTPROPERTIES 6",
             'FAMILY_NAME "%s"' % FAMILY, "PIXEL_SIZE 12", "FONT_ASCENT 10", "FONT_DESCENT 2",
             'CHARSET_REGISTRY "ISO10646"', 'CHARSET_ENCODING "1"', "ENDPROPERTIES",
             "CHARS %d" % len(rows)]
    for name, bitmap in rows.items():
        lines += ["STARTCHAR " + name, "ENCODING %d" % codes[name], "SWIDTH 666 0", "DWIDTH 8 0",
                  "BBX 8 %d 0 0" % len(bitmap), "BITMAP", *bitmap, "ENDCHAR"]
    lines.append("ENDFONT")
    return ("\n".join(lines) + "\n").encode("ascii")


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    short = outline_tables(False, FAMILY)
    long = outline_tables(True, FAMILY + " Long")
    seeds = {
        "outline.ttf": sfnt([short]),
        "outline-long.ttf": sfnt([long]),
        "outline-strike.ttf": sfnt([{**short, **strike_tables(16)}]),
        "two-faces.ttc": sfnt([short, long]),
        "strike.bdf": bdf_strike(),
    }
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
