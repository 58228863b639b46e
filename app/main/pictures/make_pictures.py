#!/usr/bin/env python3
"""Turns the control's 32 x 32 handset icons into the program's hook-state
pictures offhook.bmp and onhook.bmp: 24-bit uncompressed BMP files whose
bottom-left pixel colour marks the transparent area, which is how the main
window shows them (transparent over its panel).

Run from this folder:  python3 make_pictures.py
"""
import struct

ICONS = "../../../control/automation/icons/"
TRANSPARENT = (0xFF, 0x00, 0xFF)  # magenta, never used by the drawings


def read_xpm(path):
    text = open(path).read()
    strings = [s for s in text.split('"')[1::2]]
    width, height, ncolours, cpp = map(int, strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolours]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        colours[key] = None if value == "None" else tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + ncolours:1 + ncolours + height]
    return width, height, [[colours[r[x * cpp:(x + 1) * cpp]] or TRANSPARENT for x in range(width)] for r in rows]


def write_bmp(path, width, height, pixels):
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for r, g, b in pixels[y]:
            row += bytes((b, g, r))
        body += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + body)


for name in ("offhook", "onhook"):
    w, h, px = read_xpm(ICONS + name + "32.xpm")
    # The bottom-left pixel decides the transparent colour: keep it free.
    px[h - 1][0] = TRANSPARENT
    write_bmp(name + ".bmp", w, h, px)
