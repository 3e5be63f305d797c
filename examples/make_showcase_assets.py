#!/usr/bin/env python3
"""Writes the showcase's assets into data/: a 4-frame image strip and two small WAV sounds.

Run from the repository root: python3 examples/make_showcase_assets.py
Only the standard library is used; the output is the same on every run.
"""
import math
import struct
import zlib

FRAME = 24    # each frame of the strip is FRAME x FRAME pixels
FRAMES = 4


def strip_pixel(frame, x, y):
    """An arrow pointing right, in a colour of its own per frame; transparent around it."""
    colours = [(255, 80, 80), (255, 200, 60), (80, 220, 120), (90, 150, 255)]
    cx = cy = (FRAME - 1) / 2
    dx, dy = x - cx, y - cy
    shaft = -9 <= dx <= 3 and abs(dy) <= 2.5
    head = 3 <= dx <= 10 and abs(dy) <= (10 - dx)
    ring = abs(math.hypot(dx, dy) - 10.5) <= 0.8 and frame % 2 == 1
    if shaft or head or ring:
        r, g, b = colours[frame]
        return (r, g, b, 255)
    return (0, 0, 0, 0)


def png(width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def wav(rate, bits, samples):
    """Mono PCM: samples are floats in -1..1."""
    if bits == 8:
        data = bytes(int(128 + 127 * s) for s in samples)
    else:
        data = b"".join(struct.pack("<h", int(32767 * s)) for s in samples)
    if len(data) % 2:
        data += b"\0"  # pad byte after an odd-sized chunk
    block = bits // 8
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def blip():
    """0.12 s of a falling square-ish tone, 16-bit at 11025 Hz."""
    rate = 11025
    n = int(rate * 0.12)
    out = []
    for i in range(n):
        t = i / rate
        freq = 1200 - 5000 * t
        level = 0.5 * (1 - i / n)
        out.append(level * (1 if math.sin(2 * math.pi * freq * t) >= 0 else -1))
    return wav(rate, 16, out)


def music():
    """A 2-second loop of four notes, 8-bit at 8000 Hz."""
    rate = 8000
    notes = [220.0, 277.18, 329.63, 440.0]
    out = []
    per_note = rate // 2
    for note in notes:
        for i in range(per_note):
            t = i / rate
            envelope = min(1.0, i / 200) * (1 - i / per_note) ** 0.5
            out.append(0.4 * envelope * math.sin(2 * math.pi * note * t))
    return wav(rate, 8, out)


def main():
    width = FRAME * FRAMES
    with open("data/showcase_strip.png", "wb") as f:
        f.write(png(width, FRAME, lambda x, y: strip_pixel(x // FRAME, x % FRAME, y)))
    with open("data/showcase_blip.wav", "wb") as f:
        f.write(blip())
    with open("data/showcase_music.wav", "wb") as f:
        f.write(music())


if __name__ == "__main__":
    main()
