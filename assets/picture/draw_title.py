#!/usr/bin/env python3
"""Draws the title screen: writes title.png and number_glyphs.txt beside itself.

Needs Pillow (Debian: python3-pil). Run it again after changing the lettering
below; or edit title.png in any paint program that keeps its 256-entry palette.
The dial-in number is not in title.png: the build draws it into rows 157-177
from number_glyphs.txt, so that it follows the build's dial_in_number setting.
"""
import math
import os
from PIL import Image, ImageDraw, ImageFilter

WIDTH, HEIGHT = 320, 200
ASPECT = 1.2          # a pixel is shown 1.2 times as tall as it is wide
SUPER = 4             # shapes are drawn this much finer, then reduced

BACKGROUND, HIGHLIGHT, LIGHT, MID, OUTLINE, SHADOW = 32, 47, 54, 62, 102, 134

# The strokes of each character, as lines through points in a box of the
# character's width by 8 units, y downwards. Corners are cut, not rounded.
GLYPHS = {
    "A": (4, [[(0, 8), (0, 1.5), (1.5, 0), (2.5, 0), (4, 1.5), (4, 8)], [(0, 4.5), (4, 4.5)]]),
    "B": (4, [[(0, 4), (3, 4), (4, 3), (4, 1), (3, 0), (0, 0), (0, 8), (3, 8), (4, 7), (4, 5), (3, 4)]]),
    "E": (4, [[(4, 0), (0, 0), (0, 8), (4, 8)], [(0, 4), (3, 4)]]),
    "H": (4, [[(0, 0), (0, 8)], [(4, 0), (4, 8)], [(0, 4), (4, 4)]]),
    "K": (4, [[(0, 0), (0, 8)], [(4, 0), (4, 1), (1.5, 4), (0, 4)], [(1.5, 4), (4, 7), (4, 8)]]),
    "L": (4, [[(0, 0), (0, 8), (4, 8)]]),
    "O": (4, [[(1, 0), (3, 0), (4, 1), (4, 7), (3, 8), (1, 8), (0, 7), (0, 1), (1, 0)]]),
    "P": (4, [[(0, 8), (0, 0), (3, 0), (4, 1), (4, 3.5), (3, 4.5), (0, 4.5)]]),
    "R": (4, [[(0, 8), (0, 0), (3, 0), (4, 1), (4, 3.5), (3, 4.5), (0, 4.5)], [(3, 4.5), (4, 5.5), (4, 8)]]),
    "S": (4, [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 3), (1, 4), (3, 4), (4, 5), (4, 7), (3, 8), (1, 8), (0, 7)]]),
    "T": (4, [[(0, 0), (4, 0)], [(2, 0), (2, 8)]]),
    "U": (4, [[(0, 0), (0, 7), (1, 8), (3, 8), (4, 7), (4, 0)]]),
    "W": (6, [[(0, 0), (0, 7), (1, 8), (2, 8), (3, 7), (3, 3)], [(3, 7), (4, 8), (5, 8), (6, 7), (6, 0)]]),
    "Y": (4, [[(0, 0), (0, 3), (1, 4), (3, 4), (4, 3), (4, 0)], [(2, 4), (2, 8)]]),
    "0": (4, [[(1, 0), (3, 0), (4, 1), (4, 7), (3, 8), (1, 8), (0, 7), (0, 1), (1, 0)]]),
    "1": (4, [[(0.5, 1.5), (2, 0), (2, 8)], [(0.5, 8), (3.5, 8)]]),
    "2": (4, [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (3, 4), (1, 4), (0, 5), (0, 8), (4, 8)]]),
    "3": (4, [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (3, 4), (1.5, 4)],
              [(3, 4), (4, 5), (4, 7), (3, 8), (1, 8), (0, 7)]]),
    "4": (4, [[(0, 0), (0, 5), (4, 5)], [(3, 2), (3, 8)]]),
    "5": (4, [[(4, 0), (0, 0), (0, 4), (3, 4), (4, 5), (4, 7), (3, 8), (1, 8), (0, 7)]]),
    "6": (4, [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 7), (1, 8), (3, 8), (4, 7), (4, 5), (3, 4), (0, 4)]]),
    "7": (4, [[(0, 0), (4, 0), (4, 1.5), (2, 5), (2, 8)]]),
    "8": (4, [[(1, 4), (0, 3), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (3, 4), (1, 4), (0, 5), (0, 7),
               (1, 8), (3, 8), (4, 7), (4, 5), (3, 4)]]),
    "9": (4, [[(4, 4), (1, 4), (0, 3), (0, 1), (1, 0), (3, 0), (4, 1), (4, 7), (3, 8), (1, 8), (0, 7)]]),
    "(": (1.5, [[(1.5, 0), (0, 1.5), (0, 6.5), (1.5, 8)]]),
    ")": (1.5, [[(0, 0), (1.5, 1.5), (1.5, 6.5), (0, 8)]]),
    "-": (2.5, [[(0, 4.5), (2.5, 4.5)]]),
    ":": (0, [[(0, 2.5), (0, 2.5)], [(0, 7.5), (0, 7.5)]]),
    "&": (4.5, [[(4.5, 8), (1.5, 4), (1.5, 1), (2.5, 0), (3.5, 0), (4, 1), (4, 2.5), (0, 5),
                 (0, 7), (1, 8), (3, 8), (4.5, 5.5)]]),
    " ": (1.5, []),
}


class Style:
    """How a line of lettering is drawn: size, weight, lean and shading."""

    def __init__(self, rows, weight, lean, spacing, shadow, fill):
        self.rows = rows        # cap height in pixel rows, outline included
        self.weight = weight    # stroke width, in units of the 8-unit box
        self.lean = lean        # rightward lean per unit of height
        self.spacing = spacing  # units between characters
        self.shadow = shadow    # (dx, dy) of the drop shadow
        self.fill = fill        # shade bands: [(fraction of the height, index, soft start), ...]

    def unit(self):
        return (self.rows - 2) * ASPECT / (8 + self.weight)


def stroke_polygons(points, half):
    """Thick segments through the points: square ends, round bends."""
    polygons = []
    last = len(points) - 2
    for i, ((x0, y0), (x1, y1)) in enumerate(zip(points, points[1:] or points)):
        dx, dy = x1 - x0, y1 - y0
        length = (dx * dx + dy * dy) ** 0.5
        ux, uy = (dx / length, dy / length) if length else (1.0, 0.0)
        start = half if i == 0 else 0
        end = half if i >= last else 0
        ax, ay = x0 - ux * start, y0 - uy * start
        bx, by = x1 + ux * end, y1 + uy * end
        nx, ny = -uy * half, ux * half
        polygons.append([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)])
        if i < last:
            polygons.append([(x1 + half * math.cos(a * math.pi / 12), y1 + half * math.sin(a * math.pi / 12))
                             for a in range(24)])
    return polygons


def text_width(text, style):
    units = sum(GLYPHS[c][0] + style.weight for c in text) + style.spacing * (len(text) - 1)
    return units * style.unit()


def draw_mask(text, style, left, top, width, height):
    """The ink of a line of text as a width x height 0/255 image, its cap top at row `top`."""
    u = style.unit()
    big = Image.new("L", (width * SUPER, round(height * ASPECT * SUPER)), 0)
    pen = ImageDraw.Draw(big)
    x = left + u * style.weight / 2
    y0 = top * ASPECT + ASPECT + u * style.weight / 2
    half = style.weight / 2
    for c in text:
        advance, strokes = GLYPHS[c]
        for points in strokes:
            for polygon in stroke_polygons(points, half):
                # lean after thickening, so that tops and feet stay level
                placed = [((x + (px + style.lean * (8 - py)) * u) * SUPER, (y0 + py * u) * SUPER)
                          for px, py in polygon]
                pen.polygon(placed, fill=255)
        x += (advance + style.weight + style.spacing) * u
    small = big.resize((width, height), Image.BOX)
    return small.point(lambda v: 255 if v >= 128 else 0)


def band(fill, row, rows):
    fraction = row / max(1, rows - 1)
    chosen = 0
    for i, stop in enumerate(fill):
        if fraction >= stop[0]:
            chosen = i
    return chosen


def shade(fill, row, rows, x):
    """The fill colour of a row of the cap height: bands of colour, each soft
    band start mixed with the band above it in a checkered row."""
    here = band(fill, row, rows)
    start, index, soft = fill[here]
    if soft and row > 0 and band(fill, row - 1, rows) != here and (x + row) % 2:
        return fill[here - 1][1]
    return index


def paint(canvas, mask, style, top):
    """Shadow, outline and shaded fill of one line of lettering onto the canvas."""
    width, height = mask.size
    body = mask.filter(ImageFilter.MaxFilter(3))
    ink, edge = mask.load(), body.load()
    pixels = canvas.load()
    sx, sy = style.shadow
    for y in range(height):
        for x in range(width):
            bx, by = x - sx, y - sy
            if 0 <= bx < width and 0 <= by < height and edge[bx, by] and not edge[x, y]:
                pixels[x, y] = SHADOW
    for y in range(height):
        row = min(max(y - top, 0), style.rows - 1)
        for x in range(width):
            if ink[x, y]:
                pixels[x, y] = shade(style.fill, row, style.rows, x)
            elif edge[x, y]:
                pixels[x, y] = OUTLINE


def letter_line(canvas, text, style, top):
    """Draws the text centred; returns its left and right edge."""
    width = text_width(text, style) + style.lean * 8 * style.unit()
    left = (WIDTH - width) / 2
    mask = draw_mask(text, style, left, top, WIDTH, HEIGHT)
    paint(canvas, mask, style, top)
    return left, left + width


def speed_lines(canvas, style, top, left, right):
    """Leaning bars that run out from both sides of a word, shaded like its letters."""
    mask = Image.new("L", (WIDTH, HEIGHT), 0)
    pen = ImageDraw.Draw(mask)
    lean = style.lean * ASPECT
    bottom = top + style.rows

    def bar(x0, x1, y0, y1):
        pen.polygon([(x0 + lean * (bottom - y0), y0), (x1 + lean * (bottom - y0), y0),
                     (x1 + lean * (bottom - y1), y1), (x0 + lean * (bottom - y1), y1)], fill=255)

    for first, last, reach in ((0.12, 0.22, 44), (0.40, 0.50, 70), (0.68, 0.78, 56)):
        y0, y1 = top + first * style.rows, top + last * style.rows
        bar(left - 8 - reach, left - 6, y0, y1)
        bar(right - lean * style.rows + 6, right - lean * style.rows + 8 + reach, y0, y1)
    paint(canvas, mask, style, top)


def sparkle(canvas, x, y):
    """A four-pointed glint on a letter's edge."""
    pixels = canvas.load()
    for dx, dy, index in ((0, 0, HIGHLIGHT), (-1, 0, HIGHLIGHT), (1, 0, HIGHLIGHT), (0, -1, HIGHLIGHT),
                          (0, 1, HIGHLIGHT), (-2, 0, LIGHT), (2, 0, LIGHT), (-3, 0, MID), (3, 0, MID),
                          (0, -2, LIGHT), (0, 2, LIGHT)):
        pixels[x + dx, y + dy] = index


# Shade bands down the cap height: (fraction of the height, colour, mixed into the band above).
CHROME = [(0.0, LIGHT, False), (0.2, HIGHLIGHT, True), (0.52, MID, False), (0.8, LIGHT, True)]
FROST = [(0.0, HIGHLIGHT, False), (0.35, LIGHT, True), (0.75, MID, True)]

NAME_SMALL = Style(rows=17, weight=1.6, lean=0.22, spacing=0.9, shadow=(1, 1), fill=CHROME)
NAME_LARGE = Style(rows=45, weight=1.7, lean=0.22, spacing=0.6, shadow=(3, 2), fill=CHROME)
BOARD = Style(rows=35, weight=1.7, lean=0.22, spacing=0.7, shadow=(3, 2), fill=CHROME)
SMALL = Style(rows=15, weight=1.5, lean=0.22, spacing=1.0, shadow=(1, 1), fill=FROST)
NUMBER = Style(rows=19, weight=1.5, lean=0.22, spacing=0.0, shadow=(1, 1), fill=FROST)

NUMBER_TOP, NUMBER_ROWS = 157, 21
NUMBER_CHARACTERS = "0123456789() -"


def palette():
    """6-bit (red, green, blue) for all 256 entries: 0-32 black, the rest a
    deep-sea ramp, with the lettering's five colours at their indices."""
    entries = [(0, 0, 0)] * 33
    for e in range(33, 256):
        t = (e - 33) / 222
        entries.append((round(4 + 40 * t * t), round(2 + 50 * t), round(12 + 51 * t ** 0.5)))
    entries[HIGHLIGHT] = (63, 63, 63)
    entries[LIGHT] = (38, 54, 63)
    entries[MID] = (14, 32, 56)
    entries[OUTLINE] = (2, 6, 22)
    entries[SHADOW] = (18, 6, 30)
    return entries


def save_png(canvas, path):
    flat = []
    for r, g, b in palette():
        flat += [round(v * 255 / 63) for v in (r, g, b)]
    canvas.putpalette(flat)
    canvas.save(path, optimize=False)


def number_glyph(c):
    """One character of the dial-in number, drawn alone in its own cell."""
    u = NUMBER.unit()
    advance, _ = GLYPHS[c]
    width = round((advance + NUMBER.weight + 1.0) * u + NUMBER.lean * 8 * u) + NUMBER.shadow[0] + 1
    cell = Image.new("P", (width, NUMBER_ROWS), BACKGROUND)
    if GLYPHS[c][1]:
        mask = draw_mask(c, NUMBER, 1, 0, width, NUMBER_ROWS)
        paint(cell, mask, NUMBER, 0)
    return cell


LEGEND = [(".", BACKGROUND), ("o", HIGHLIGHT), ("+", LIGHT), ("=", MID), ("x", OUTLINE), ("s", SHADOW)]


def write_number_glyphs(path):
    symbol = {index: ch for ch, index in LEGEND}
    with open(path, "w") as out:
        out.write("# The characters of the dial-in number, drawn into rows %d-%d of the title\n"
                  "# at build time, side by side and centred. Each block: \"glyph C\", then %d\n"
                  "# rows of equal width in the symbols below. Made by draw_title.py.\n"
                  % (NUMBER_TOP, NUMBER_TOP + NUMBER_ROWS - 1, NUMBER_ROWS))
        for ch, index in LEGEND:
            out.write("colour %s %d\n" % (ch, index))
        for c in NUMBER_CHARACTERS:
            cell = number_glyph(c)
            pixels = cell.load()
            out.write("\nglyph %s\n" % c)
            for y in range(NUMBER_ROWS):
                out.write("".join(symbol[pixels[x, y]] for x in range(cell.size[0])) + "\n")


def draw_title():
    canvas = Image.new("P", (WIDTH, HEIGHT), BACKGROUND)
    letter_line(canvas, "THE", NAME_SMALL, 8)
    name_left, name_right = letter_line(canvas, "WALRUSES", NAME_LARGE, 29)
    left, right = letter_line(canvas, "BBS", BOARD, 117)
    speed_lines(canvas, BOARD, 117, round(left), round(right))
    letter_line(canvas, "SYSOPS: TUSK & BLUBBER", SMALL, 181)
    sparkle(canvas, round(name_left + NAME_LARGE.lean * ASPECT * NAME_LARGE.rows) + 3, 30)
    sparkle(canvas, round(name_right) - 8, 31)
    sparkle(canvas, round(right) - 12, 142)
    return canvas


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    save_png(draw_title(), os.path.join(here, "title.png"))
    write_number_glyphs(os.path.join(here, "number_glyphs.txt"))
