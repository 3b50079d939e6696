#!/usr/bin/env python3
"""Draws the program's own animated cursors into AnimatedCursors/ (RIFF ANI files whose
frames are 32x32 32-bit cursor images). Run it again after changing the art; the made files
are kept in the source tree so the build needs no Python."""
import math
import os
import struct

SIZE = 32
SUPER = 4  # supersampling per axis for smooth edges


def render(shade):
    """shade(x, y) -> (r, g, b, a) floats 0..1 for a point in 0..SIZE; returns rows top-down."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    r, g, b, a = shade(px + (sx + 0.5) / SUPER, py + (sy + 0.5) / SUPER)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUPER * SUPER
            a = acc[3] / n
            if a > 0:
                row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


def cur_file(rows, hot):
    """One-image .cur file (32-bit BGRA XOR bitmap with an AND mask)."""
    xor = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            xor += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a < 0.5:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    return directory + entry + image


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack("<I", len(data)) + data + pad


def ani_file(frames, jiffies, title, hot=(16, 16)):
    icons = b"".join(chunk(b"icon", cur_file(f, hot)) for f in frames)
    anih = struct.pack("<9I", 36, len(frames), len(frames), SIZE, SIZE, 32, 1, jiffies, 1)
    info = b"INFO" + chunk(b"INAM", title.encode("ascii") + b"\0")
    body = b"ACON" + chunk(b"LIST", info) + chunk(b"anih", anih) + chunk(b"LIST", b"fram" + icons)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def spinner(step, steps, colour):
    """A ring of dots whose brightness runs round the ring."""
    def shade(x, y):
        for i in range(steps):
            ang = 2 * math.pi * i / steps - math.pi / 2
            cx, cy = 16 + 10 * math.cos(ang), 16 + 10 * math.sin(ang)
            if disc(x, y, cx, cy, 3.2):
                age = (step - i) % steps
                k = 1.0 - age / steps
                r, g, b = colour
                return (r * (0.35 + 0.65 * k), g * (0.35 + 0.65 * k), b * (0.35 + 0.65 * k), 0.25 + 0.75 * k)
        return (0, 0, 0, 0)
    return render(shade)


def address(step, steps):
    """An envelope whose flap lifts and lowers, over a pulsing circle."""
    lift = math.sin(math.pi * step / (steps - 1)) if steps > 1 else 0

    def shade(x, y):
        if 4 <= x <= 28 and 10 <= y <= 26:
            # the flap: a triangle from the top corners down to the middle
            apex = 18 - 8 * lift
            if y <= 10 + (apex - 10) * (1 - abs(x - 16) / 12):
                return (0.95, 0.75, 0.2, 1)
            edge = x < 5 or x > 27 or y < 11 or y > 25
            return (0.55, 0.35, 0.05, 1) if edge else (1.0, 0.93, 0.7, 1)
        if disc(x, y, 16, 18, 15) and not disc(x, y, 16, 18, 13.5):
            return (0.1, 0.45, 0.9, 0.3 + 0.7 * lift)
        return (0, 0, 0, 0)
    return render(shade)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "AnimatedCursors")
    os.makedirs(out, exist_ok=True)
    made = {
        "del2.ani": ani_file([spinner(s, 8, (0.2, 0.6, 0.25)) for s in range(8)], 6, "del2"),
        "delBlue.ani": ani_file([spinner(s, 8, (0.15, 0.35, 0.95)) for s in range(8)], 6, "delBlue"),
        "digitalAddress.ani": ani_file([address(s, 6) for s in range(6)], 8, "digitalAddress"),
    }
    for name, data in made.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
