#!/usr/bin/env python3
"""Draws the control's two handset icons as 16-colour XPM files.

    202 onhook32.xpm / onhook16.xpm   a handset lying alone (on hook)
    201 offhook32.xpm / offhook16.xpm a handset held in a hand (off hook)

Shapes are described in a 32 x 32 coordinate space and sampled at each
pixel's centre (the 16 x 16 versions sample the same shapes at half scale),
then every transparent pixel that touches a filled one becomes outline.
Run from this folder:  python3 make_icons.py
"""
import math

PALETTE = {
    " ": "None",
    "k": "#000000",  # outline
    "h": "#303030",  # handset body
    "g": "#909090",  # handset highlight
    "s": "#F2C38E",  # skin
    "d": "#C7864E",  # skin shade
    "b": "#2F4FA8",  # sleeve
    "w": "#7F7F7F",  # shadow on the desk
}


def capsule(ax, ay, bx, by, r):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= r * r
    return inside


def ellipse(cx, cy, rx, ry, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    def inside(x, y):
        u = (x - cx) * c + (y - cy) * s
        v = -(x - cx) * s + (y - cy) * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def rotated(shape, cx, cy, angle):
    c, s = math.cos(-angle), math.sin(-angle)
    def inside(x, y):
        u = cx + (x - cx) * c - (y - cy) * s
        v = cy + (x - cx) * s + (y - cy) * c
        return shape(u, v)
    return inside


def handset():
    """A receiver lying with its cups down: (shape, colour) layers, in 32 units."""
    return [
        (capsule(7, 13, 25, 13, 3.2), "h"),          # handle
        (ellipse(6.5, 16.5, 4.6, 3.3), "h"),          # earpiece
        (ellipse(25.5, 16.5, 4.6, 3.3), "h"),         # mouthpiece
        (capsule(9, 11.6, 23, 11.6, 0.8), "g"),       # shine along the handle
        (capsule(4, 18.6, 9, 18.6, 0.6), "g"),        # rims of the cups
        (capsule(23, 18.6, 28, 18.6, 0.6), "g"),
    ]


def on_hook():
    layers = [(capsule(3, 24, 29, 24, 1.2), "w")]   # shadow on the desk
    layers += handset()
    return layers


def off_hook():
    # The handset raised on end, earpiece up, held round the middle of its
    # handle by a hand whose wrist leaves the picture at the bottom right.
    angle = math.radians(-62)
    base = handset()
    hand = [
        (capsule(16, 7.0, 16, -6, 3.6), "b"),         # sleeve
        (ellipse(16, 8.2, 5.6, 3.6), "d"),            # back of the hand
        (ellipse(16, 7.6, 5.0, 3.0), "s"),
    ]
    for x in (11.4, 14.2, 17.0, 19.8):                # fingers round the handle
        hand.append((capsule(x, 8.0, x, 15.4, 1.05), "s"))
    hand.append((capsule(22.5, 9.5, 20.6, 13.0, 1.2), "s"))  # thumb
    layers = [(rotated(shape, 16, 13, angle), colour) for shape, colour in base + hand]
    return [(lambda x, y, f=f: f(x + 1.0, y - 2.5), c) for f, c in layers]


def render(layers, size):
    scale = 32.0 / size
    grid = [[" "] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            px, py = (x + 0.5) * scale, (y + 0.5) * scale
            for shape, colour in layers:
                if shape(px, py):
                    grid[y][x] = colour
    outlined = [row[:] for row in grid]
    for y in range(size):
        for x in range(size):
            if grid[y][x] != " ":
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < size and 0 <= ny < size and grid[ny][nx] not in (" ", "w"):
                    outlined[y][x] = "k"
                    break
    return ["".join(row) for row in outlined]


def write_xpm(name, rows):
    used = sorted({c for row in rows for c in row} | {" "})
    lines = ["/* XPM */", f"static const char *const {name}_xpm[] = {{",
             f'"{len(rows[0])} {len(rows)} {len(used)} 1",']
    lines += [f'"{c} c {PALETTE[c]}",' for c in used]
    lines += [f'"{row}",' for row in rows[:-1]] + [f'"{rows[-1]}"', "};"]
    with open(f"{name}.xpm", "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    for size in (32, 16):
        write_xpm(f"onhook{size}", render(on_hook(), size))
        write_xpm(f"offhook{size}", render(off_hook(), size))
