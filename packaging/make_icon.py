#!/usr/bin/env python3
"""Makes the desktop icons of the installed program from the control's
32 x 32 on-hook handset icon: brisa-ringlore.png (32 x 32, RGBA, transparent
background) and brisa-ringlore.svg (the same pixels as squares, for any size).

Run from this folder:  python3 make_icon.py
"""
import struct
import zlib

XPM = "../control/automation/icons/onhook32.xpm"


def read_xpm(path):
    text = open(path).read()
    strings = text.split('"')[1::2]
    width, height, ncolours, cpp = map(int, strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolours]:
        key, rest = line[:cpp], line[cpp:].split()
        value = rest[rest.index("c") + 1]
        colours[key] = None if value == "None" else value
    rows = strings[1 + ncolours:1 + ncolours + height]
    return width, height, [[colours[r[x * cpp:(x + 1) * cpp]] for x in range(width)] for r in rows]


def rgba(value):
    if value is None:
        return (0, 0, 0, 0)
    return tuple(int(value[i:i + 2], 16) for i in (1, 3, 5)) + (255,)


def write_png(path, width, height, pixels):
    raw = b"".join(b"\0" + b"".join(bytes(rgba(p)) for p in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    open(path, "wb").write(png)


def write_svg(path, width, height, pixels):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width * 2}" height="{height * 2}" '
             f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">']
    for y, row in enumerate(pixels):
        x = 0
        while x < width:
            colour = row[x]
            run = 1
            while x + run < width and row[x + run] == colour:
                run += 1
            if colour is not None:
                parts.append(f'<rect x="{x}" y="{y}" width="{run}" height="1" fill="{colour}"/>')
            x += run
    parts.append("</svg>")
    open(path, "w").write("\n".join(parts) + "\n")


width, height, pixels = read_xpm(XPM)
write_png("brisa-ringlore.png", width, height, pixels)
write_svg("brisa-ringlore.svg", width, height, pixels)
