#!/usr/bin/env python3
"""Writes fuzz/corpus/truetype_font/tiny.ttf: a small TrueType font drawn here, with every part
the glyph rasteriser reads (a format 4 and a format 12 character map, simple glyphs with on- and
off-curve points, a scaled composite, a kern table and a GPOS with both pair formats), so that
the fuzzer starts from a font that loads and mutates each part from there.

Run: python3 fuzz/make_font_seed.py"""
import os
import struct


def simple(contours):
    """A simple glyph: contours are lists of (x, y, on_curve), absolute coordinates."""
    points = [p for c in contours for p in c]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes(1 if p[2] else 0 for p in points)
    x = y = 0
    dx = b""
    dy = b""
    for p in points:
        dx += struct.pack(">h", p[0] - x)
        dy += struct.pack(">h", p[1] - y)
        x, y = p[0], p[1]
    return out + dx + dy


def composite(parts, box):
    """parts: (glyph, dx, dy, scale or None)."""
    out = struct.pack(">hhhhh", -1, *box)
    for i, (glyph, dx, dy, scale) in enumerate(parts):
        flags = 1 | 2  # word arguments, x and y offsets
        if i + 1 < len(parts):
            flags |= 0x20
        if scale is not None:
            flags |= 8
        out += struct.pack(">HHhh", flags, glyph, dx, dy)
        if scale is not None:
            out += struct.pack(">h", int(scale * 16384))
    return out


def square(x0, y0, x1, y1):
    return [(x0, y0, True), (x1, y0, True), (x1, y1, True), (x0, y1, True)]


GLYPHS = [
    # 0: the missing-character box
    simple([square(50, 0, 450, 700), list(reversed(square(100, 50, 400, 650)))]),
    # 1: A
    simple([[(0, 0, True), (300, 700, True), (600, 0, True)]]),
    # 2: V
    simple([[(0, 700, True), (600, 700, True), (300, 0, True)]]),
    # 3: o, all points off the curve
    simple([[(250, 0, False), (500, 250, False), (250, 500, False), (0, 250, False)]]),
    # 4: acute
    simple([[(200, 550, True), (300, 700, True), (350, 680, False), (250, 540, True)]]),
    # 5: e acute, as o and a scaled acute
    composite([(3, 0, 0, None), (4, 20, 10, 0.9)], (0, 0, 500, 700)),
    # 6: U+1D538
    simple([square(0, 0, 600, 700)]),
]
ADVANCES = [500, 600, 600, 500, 400, 500, 600]
CHARS = {0x41: 1, 0x56: 2, 0x6F: 3, 0xB4: 4, 0xE9: 5, 0x1D538: 6}


def table_cmap():
    bmp = sorted(c for c in CHARS if c <= 0xFFFF)
    ends = bmp + [0xFFFF]
    starts = bmp + [0xFFFF]
    deltas = [(CHARS[c] - c) & 0xFFFF for c in bmp] + [1]
    seg = len(ends)
    power = 1
    while power * 2 <= seg:
        power *= 2
    log = power.bit_length() - 1
    body = struct.pack(">HHHH", seg * 2, power * 2, log, seg * 2 - power * 2)
    body += b"".join(struct.pack(">H", e) for e in ends) + struct.pack(">H", 0)
    body += b"".join(struct.pack(">H", s) for s in starts)
    body += b"".join(struct.pack(">H", d) for d in deltas)
    body += b"".join(struct.pack(">H", 0) for _ in ends)
    format4 = struct.pack(">HHH", 4, 6 + len(body), 0) + body
    groups = sorted(CHARS.items())
    format12 = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    format12 += b"".join(struct.pack(">III", c, c, g) for c, g in groups)
    head = struct.pack(">HH", 0, 2)
    first = 4 + 8 * 2
    head += struct.pack(">HHI", 3, 1, first) + struct.pack(">HHI", 3, 10, first + len(format4))
    return head + format4 + format12


def table_kern():
    pair = struct.pack(">HHh", 1, 2, -100)  # A V
    sub = struct.pack(">HHHHHHH", 0, 14 + len(pair), 1, 1, 6, 0, 0) + pair
    return struct.pack(">HH", 0, 1) + sub


def table_gpos():
    # Format 1: coverage [A], one pair set [V -120].
    cov1 = struct.pack(">HHH", 1, 1, 1)
    pairset = struct.pack(">HHh", 1, 2, -120)
    fmt1 = struct.pack(">HHHHHH", 1, 12, 4, 0, 1, 12 + len(cov1))
    fmt1 += cov1 + pairset
    # Format 2: coverage as a range [V..V], classes V -> 1 and o -> 1.
    cov2 = struct.pack(">HHHHH", 2, 1, 2, 2, 0)
    class1 = struct.pack(">HHHH", 1, 2, 1, 1)
    class2 = struct.pack(">HHHHH", 2, 1, 3, 3, 1)
    records = struct.pack(">hhhh", 0, 0, 0, -60)
    base = 16 + len(records)
    fmt2 = struct.pack(">HHHHHHHH", 2, base, 4, 0, base + len(cov2),
                       base + len(cov2) + len(class1), 2, 2) + records + cov2 + class1 + class2
    lookup = struct.pack(">HHHHH", 2, 0, 2, 10, 10 + len(fmt1)) + fmt1 + fmt2
    lookup_list = struct.pack(">HH", 1, 4) + lookup
    return struct.pack(">HHHHH", 1, 0, 10, 10, 10) + lookup_list


def font():
    glyf = b""
    loca = []
    for g in GLYPHS:
        loca.append(len(glyf) // 2)
        glyf += g + (b"\0" if len(g) % 2 else b"")
    loca.append(len(glyf) // 2)
    tables = {
        b"cmap": table_cmap(),
        b"glyf": glyf,
        b"head": struct.pack(">IIIIHHQQhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000,
                             0, 0, 0, 0, 600, 700, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 0, 600, 0, 0, 600, 1, 0,
                             0, 0, 0, 0, 0, 0, len(GLYPHS)),
        b"hmtx": b"".join(struct.pack(">Hh", a, 0) for a in ADVANCES),
        b"kern": table_kern(),
        b"GPOS": table_gpos(),
        b"loca": b"".join(struct.pack(">H", o) for o in loca),
        b"maxp": struct.pack(">IH", 0x5000, len(GLYPHS)),
    }
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = struct.pack(">IHHHH", 0x10000, len(tags), 0, 0, 0)
    data = b""
    for tag in tags:
        body = tables[tag]
        directory += struct.pack(">4sIII", tag, 0, offset + len(data), len(body))
        data += body + b"\0" * (-len(body) % 4)
    return directory + data


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.join(here, "corpus", "truetype_font")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "tiny.ttf"), "wb") as out:
        out.write(font())
