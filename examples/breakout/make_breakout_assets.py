#!/usr/bin/env python3
"""Writes breakout's sounds into data/ beside this script: bounce.wav, brick.wav and lose.wav.

Run: python3 examples/breakout/make_breakout_assets.py
Only the standard library is used; the output is the same on every run. The default font is
not kept here: hurlbane_add_app puts the framework's own beside the executable.
"""
import math
import os
import struct

RATE = 22050  # samples per second, 16-bit mono


def wav(samples):
    """16-bit mono PCM; samples are floats in -1..1."""
    data = b"".join(struct.pack("<h", int(32767 * max(-1.0, min(1.0, s)))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt +
            b"data" + struct.pack("<I", len(data)) + data)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(seconds, start_hz, end_hz, volume):
    """A square-ish tone gliding from start_hz to end_hz, faded out to avoid a click."""
    n = int(RATE * seconds)
    phase = 0.0
    out = []
    for i in range(n):
        t = i / n
        phase += (start_hz + (end_hz - start_hz) * t) / RATE
        wave = math.tanh(4 * math.sin(2 * math.pi * phase))
        out.append(volume * (1 - t) * wave)
    return out


SOUNDS = {
    "bounce.wav": tone(0.05, 520, 520, 0.4),   # walls and paddle
    "brick.wav": tone(0.08, 880, 1320, 0.4),   # a brick breaks
    "lose.wav": tone(0.45, 330, 110, 0.5),     # a ball is lost
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    os.makedirs(folder, exist_ok=True)
    for name, samples in SOUNDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(wav(samples))


if __name__ == "__main__":
    main()
