#!/usr/bin/env python3
"""Draws a first draft of the title screen: title.png and number_glyphs.txt.

    python3 draw_title.py DRAFT_FOLDER

The title.png and number_glyphs.txt beside this script are the finished art,
corrected by hand pixel by pixel after a draft like this one; the build
converts them, never this script. So the draft goes to a folder of its own:
compare it with the finished picture, and carry over by hand what you want.
Needs Pillow (Debian: python3-pil).

The dial-in number is not in title.png: the build draws it into rows 157-177
from number_glyphs.txt, so that it follows the build's dial_in_number setting.
"""
import os
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit("draw_title.py needs Pillow, which is not installed here: Debian's package python3-pil has it")

WIDTH, HEIGHT = 320, 200
BACKGROUND, HIGHLIGHT, LIGHT, MID, OUTLINE, SHADOW = 32, 47, 54, 62, 102, 134

# Ordered dither between two bands, row by row down the grade: which columns
# (modulo 4) of each graded row take the lower band's colour. Two or three rows
# of a quarter, a half and three quarters, set so that neither colour runs down
# more than two rows in one column.
GRADES = {2: [{0}, {0, 1, 3}], 3: [{0}, {1, 3}, {1, 2, 3}]}


class Grid:
    """A boolean picture of `width` x `height`, ink True."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.ink = [[False] * width for _ in range(height)]

    def get(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height and self.ink[y][x]

    def fill(self, x0, y0, x1, y1, value=True):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.ink[y][x] = value

    def cut(self, x0, y0, x1, y1, corner, size, value=False):
        """Cuts the `corner` ("tl", "tr", "bl", "br") of a box at 45 degrees."""
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = x - x0 if "l" in corner else x1 - 1 - x
                dy = y - y0 if "t" in corner else y1 - 1 - y
                if dx + dy < size and 0 <= x < self.width and 0 <= y < self.height:
                    self.ink[y][x] = value

    def box(self, x0, y0, x1, y1, cuts=(), size=0):
        self.fill(x0, y0, x1, y1)
        for corner in cuts:
            self.cut(x0, y0, x1, y1, corner, size)

    def hole(self, x0, y0, x1, y1, cuts=(), size=0):
        """A counter: cleared, with its listed inner corners filled back at 45 degrees."""
        self.fill(x0, y0, x1, y1, False)
        for corner in cuts:
            self.cut(x0, y0, x1, y1, corner, size, True)


class Style:
    """The proportions of one size of lettering, in pixels."""

    def __init__(self, height, stem, bar, cut, inner, width, gap, depth, lean, middle=None, block=True):
        self.height = height  # face height
        self.stem = stem      # vertical stroke width
        self.bar = bar        # horizontal stroke height
        self.cut = cut        # outer corner cut
        self.inner = inner    # inner corner fill of the counters
        self.width = width    # a standard letter's width
        self.gap = gap        # between letter faces, before the lean
        self.depth = depth    # depth of the shadow
        self.block = block    # a bevelled face over an extruded block; else a flat drop shadow
        self.lean = lean      # rightward lean, pixels per row
        self.middle = middle if middle is not None else (height - bar) // 2  # top of the middle bar


class Measures:
    """A character's measures in one style: what its shape is built from."""

    def __init__(self, c, st):
        self.c, self.h, self.s, self.b = c, st.height, st.stem, st.bar
        self.k, self.i, self.ym = st.cut, st.inner, st.middle
        self.mb = self.ym + self.b  # below the middle bar
        self.tip = max(1, min(self.k // 2 + 1, self.s - 1))  # the cut of a stem's end, which keeps it a stem
        self.w = NARROW.get(c, lambda st: st.width)(st)


# Characters narrower or wider than the style's standard letter.
NARROW = {
    "1": lambda st: st.stem + max(2, st.stem // 2 + 1),
    "(": lambda st: st.stem + 2 + st.stem // 2,
    ")": lambda st: st.stem + 2 + st.stem // 2,
    "-": lambda st: st.width - st.stem // 2 - 1,
    ":": lambda st: st.stem,
    " ": lambda st: max(3, st.width // 2 - 1),
    "W": lambda st: st.width + st.width // 2 + st.stem // 2,
    "I": lambda st: st.stem,
    "&": lambda st: len(SMALL_AMPERSAND[0]) - 1,  # the kick of its tail overhangs the gap
}


def shape_o_or_zero(g, m):
    g.box(0, 0, m.w, m.h, "tl tr bl br".split(), m.k)
    g.hole(m.s, m.b, m.w - m.s, m.h - m.b, "tl tr bl br".split(), m.i)


def shape_h(g, m):
    g.box(0, 0, m.s, m.h)
    g.box(m.w - m.s, 0, m.w, m.h)
    g.box(0, m.ym, m.w, m.mb)
    for corner in ("tl", "bl"):
        g.cut(0, 0, m.s, m.h, corner, m.k // 2)
    for corner in ("tr", "br"):
        g.cut(m.w - m.s, 0, m.w, m.h, corner, m.k // 2)


def shape_t(g, m):
    g.box(0, 0, m.w, m.b, ("tl", "tr"), m.k // 2 + 1)
    g.box((m.w - m.s) // 2, 0, (m.w - m.s) // 2 + m.s, m.h)


def shape_i(g, m):
    g.box(0, 0, m.s, m.h)


def shape_e(g, m):
    g.box(0, 0, m.w, m.h, ("tl", "bl"), m.k)
    g.hole(m.s, m.b, m.w, m.ym, ("tl",), m.i)
    g.hole(m.s, m.mb, m.w, m.h - m.b, ("bl",), m.i)
    g.fill(m.w - m.s // 2 - 1, m.ym, m.w, m.mb, False)


def shape_l(g, m):
    g.box(0, 0, m.w, m.h, ("bl",), m.k)
    g.hole(m.s, 0, m.w, m.h - m.b, ("bl",), m.i)
    g.cut(0, 0, m.s, m.h, "tl", m.tip)


def shape_u(g, m):
    g.box(0, 0, m.w, m.h, ("bl", "br"), m.k)
    g.hole(m.s, 0, m.w - m.s, m.h - m.b, ("bl", "br"), m.i)


def shape_w(g, m):
    m0 = (m.w - m.s) // 2
    g.box(0, 0, m.w, m.h, ("bl", "br"), m.k)
    g.hole(m.s, 0, m.w - m.s, m.h - m.b, ("bl", "br"), m.i)
    top = max(m.b, m.h // 4)
    g.box(m0, top, m0 + m.s, m.h, ("tl", "tr"), m.s // 2)


def shape_a(g, m):
    big = max(m.k, m.w // 3)
    g.box(0, 0, m.w, m.h, ("tl", "tr"), big)
    g.hole(m.s, m.b, m.w - m.s, m.ym, ("tl", "tr"), max(m.i, big - m.s))
    g.hole(m.s, m.mb, m.w - m.s, m.h)


def bowl(g, m, bottom, cuts):
    """The stem and upper bowl that B, P and R share."""
    g.box(0, 0, m.w, bottom, cuts, m.k)
    g.box(0, 0, m.s, m.h)
    g.hole(m.s, m.b, m.w - m.s, m.ym, ("tr", "br"), m.i)


def shape_b(g, m):
    bowl(g, m, m.h, ("tr", "br"))
    g.hole(m.s, m.mb, m.w - m.s, m.h - m.b, ("tr", "br"), m.i)
    g.cut(m.w - m.k, m.ym, m.w, m.mb, "tr", m.k)  # the waist
    g.cut(m.w - m.k, m.ym, m.w, m.mb, "br", m.k)


def shape_p(g, m):
    bowl(g, m, m.mb, ("tr", "br"))
    g.cut(0, 0, m.w, m.h, "tl", m.k // 2 + 1)
    g.cut(0, 0, m.s, m.h, "bl", m.tip)


def shape_r(g, m):
    bowl(g, m, m.mb, ("tr",))
    g.cut(0, 0, m.w, m.h, "tl", m.k // 2 + 1)
    g.cut(0, 0, m.w, m.mb, "br", m.k // 2 + 1)  # the notch above the leg
    g.box(m.w - m.s, m.mb, m.w, m.h)


def shape_s_or_five(g, m):
    g.box(0, 0, m.w, m.h, ("bl", "br") if m.c == "5" else "tl tr bl br".split(), m.k)
    g.hole(m.s, m.b, m.w, m.ym, ("tl",) if m.c == "S" else (), m.i)
    g.hole(0, m.mb, m.w - m.s, m.h - m.b, ("br",), m.i)


def shape_y(g, m):
    g.box(0, 0, m.w, m.mb, ("bl", "br"), m.k + 1)
    g.hole(m.s, 0, m.w - m.s, m.ym, ("bl", "br"), m.i + 1)
    g.box((m.w - m.s) // 2, m.ym, (m.w - m.s) // 2 + m.s, m.h)
    g.cut(0, 0, m.s, m.h, "tl", m.k // 2)
    g.cut(m.w - m.s, 0, m.w, m.h, "tr", m.k // 2)


def shape_k(g, m):
    g.box(0, 0, m.s, m.h, ("tl", "bl"), m.tip)
    reach = m.w - 2 * m.s
    for y in range(0, m.mb):
        x = m.s + (m.mb - 1 - y) * reach // max(1, m.mb - 1)
        if y >= m.ym:
            g.fill(m.s, y, min(m.w, x + m.s), y + 1)  # the arm meets the stem
        else:
            g.fill(x, y, min(m.w, x + m.s + 1), y + 1)
    for y in range(m.mb, m.h):
        x = m.s + (y - m.ym) * reach // max(1, m.h - 1 - m.ym)
        g.fill(x, y, min(m.w, x + m.s + 1), y + 1)


def shape_one(g, m):
    g.box(m.w - m.s, 0, m.w, m.h, ("tr",), m.tip)
    g.box(0, 0, m.w, m.b, ("tl",), m.k // 2 + 1)
    g.cut(0, m.b - 1, m.w - m.s, m.b + 1, "bl", 2)


def shape_two(g, m):
    g.box(0, 0, m.w, m.h, ("tl", "tr"), m.k)
    g.hole(0, m.b, m.w - m.s, m.ym, ("tr",), m.i)
    g.hole(m.s, m.mb, m.w, m.h - m.b, ("bl",), m.i)


def shape_three(g, m):
    g.box(0, 0, m.w, m.h, "tl tr bl br".split(), m.k)
    g.hole(0, m.b, m.w - m.s, m.ym, ("tr",), m.i)
    g.hole(0, m.mb, m.w - m.s, m.h - m.b, ("br",), m.i)
    g.fill(0, m.ym, m.s // 2 + 1, m.mb, False)


def shape_four(g, m):
    g.box(0, 0, m.s, m.mb, ("tl",), m.tip)
    g.box(0, m.ym, m.w, m.mb, ("bl",), m.k // 2)
    g.box(m.w - m.s, 0, m.w, m.h, ("tr",), m.tip)


def shape_six(g, m):
    g.box(0, 0, m.w, m.h, "tl tr bl br".split(), m.k)
    g.hole(m.s, m.b, m.w, m.ym, ("tl",), m.i)
    g.hole(m.s, m.mb, m.w - m.s, m.h - m.b, ("tl", "tr", "bl", "br"), m.i)


def shape_nine(g, m):
    g.box(0, 0, m.w, m.h, "tl tr bl br".split(), m.k)
    g.hole(m.s, m.b, m.w - m.s, m.ym, ("tl", "tr", "bl", "br"), m.i)
    g.hole(0, m.mb, m.w - m.s, m.h - m.b, ("br",), m.i)


def shape_seven(g, m):
    # square corners on the bar: cut, a 7 this small reads as a question mark
    g.box(0, 0, m.w, m.b)
    g.box(m.w - m.s, 0, m.w, m.b + 2)
    for y in range(m.b, m.h):
        x = (m.w - m.s) - (y - m.b) * ((m.w - m.s) // 2) // (m.h - 1 - m.b)
        g.fill(x, y, x + m.s, y + 1)


def shape_eight(g, m):
    g.box(0, 0, m.w, m.h, "tl tr bl br".split(), m.k)
    g.hole(m.s, m.b, m.w - m.s, m.ym, "tl tr bl br".split(), m.i)
    g.hole(m.s, m.mb, m.w - m.s, m.h - m.b, "tl tr bl br".split(), m.i)
    g.cut(0, m.ym, m.k, m.mb, "tl", m.k)
    g.cut(0, m.ym, m.k, m.mb, "bl", m.k)
    g.cut(m.w - m.k, m.ym, m.w, m.mb, "tr", m.k)
    g.cut(m.w - m.k, m.ym, m.w, m.mb, "br", m.k)


def shape_open_paren(g, m):
    g.box(0, 0, m.w, m.h, ("tl", "bl"), m.s + 1)
    g.hole(m.s, m.b, m.w, m.h - m.b, ("tl", "bl"), 1)


def shape_close_paren(g, m):
    g.box(0, 0, m.w, m.h, ("tr", "br"), m.s + 1)
    g.hole(0, m.b, m.w - m.s, m.h - m.b, ("tr", "br"), 1)


def shape_hyphen(g, m):
    g.box(0, m.ym, m.w, m.mb)


def shape_colon(g, m):
    g.box(0, m.b, m.s, m.b + m.s)
    g.box(0, m.h - m.b - m.s, m.s, m.h - m.b)


def shape_and_sign(g, m):
    ampersand(g, m)


SHAPES = {
    "O": shape_o_or_zero,
    "0": shape_o_or_zero,
    "H": shape_h,
    "T": shape_t,
    "I": shape_i,
    "E": shape_e,
    "L": shape_l,
    "U": shape_u,
    "W": shape_w,
    "A": shape_a,
    "R": shape_r,
    "P": shape_p,
    "B": shape_b,
    "S": shape_s_or_five,
    "5": shape_s_or_five,
    "Y": shape_y,
    "K": shape_k,
    "1": shape_one,
    "2": shape_two,
    "3": shape_three,
    "4": shape_four,
    "6": shape_six,
    "9": shape_nine,
    "7": shape_seven,
    "8": shape_eight,
    "(": shape_open_paren,
    ")": shape_close_paren,
    "-": shape_hyphen,
    ":": shape_colon,
    "&": shape_and_sign,
}


def letter(c, st):
    """The upright face of one character."""
    m = Measures(c, st)
    g = Grid(m.w, m.h)
    if c in SHAPES:
        SHAPES[c](g, m)
    return g


SMALL_AMPERSAND = [  # a small closed loop over a larger one, the crossing stroke kicking out right
    "..####....",
    ".##..##...",
    ".##..##...",
    "..####....",
    ".####..##.",
    "##..##.##.",
    "##...###..",
    "##....##..",
    "##...####.",
    ".#####.##.",
    "..###...##",
]


def ampersand(g, st):
    """Drawn by hand: no rule of bars and stems makes a good one this small."""
    for y, row in enumerate(SMALL_AMPERSAND[:g.height]):
        for x, mark in enumerate(row[:g.width]):
            g.ink[y][x] = mark == "#"


def lean_shift(st, y):
    """Half pixels that the face's row y moves right, so that the two edges
    of a stem step on different rows and it moves in half steps."""
    return round(2 * st.lean * (st.height - 1 - y))


def slant(g, st):
    extra = (lean_shift(st, 0) + 1) // 2 + 1
    out = Grid(g.width + extra, g.height)
    for y in range(g.height):
        shift = lean_shift(st, y)
        for x in range(g.width):
            if g.ink[y][x]:
                for half in (2 * x + shift, 2 * x + 1 + shift):
                    out.ink[y][half // 2] = True
    return out


def trimmed_width(g):
    xs = [x for y in range(g.height) for x in range(g.width) if g.ink[y][x]]
    return max(xs) + 1 if xs else 0


def set_line(text, st, left, top, canvas_width, canvas_height):
    """The slanted faces of a line of text on a canvas-sized grid; returns it and its right edge."""
    mask = Grid(canvas_width, canvas_height)
    x = left
    for c in text:
        face = slant(letter(c, st), st)
        for y in range(face.height):
            for fx in range(face.width):
                if face.ink[y][fx]:
                    mask.ink[top + y][x + fx] = True
        x += letter(c, st).width + st.gap
    return mask, x - st.gap


def line_width(text, st):
    return sum(letter(c, st).width for c in text) + st.gap * (len(text) - 1) + (lean_shift(st, 0) + 1) // 2


def dilate(g):
    out = Grid(g.width, g.height)
    for y in range(g.height):
        for x in range(g.width):
            out.ink[y][x] = any(g.get(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    return out


def enclosed(g):
    """The background that ink closes in on every side: the counters."""
    outside = Grid(g.width, g.height)
    todo = [(x, y) for x in range(g.width) for y in (0, g.height - 1)]
    todo += [(x, y) for y in range(g.height) for x in (0, g.width - 1)]
    while todo:
        x, y = todo.pop()
        if 0 <= x < g.width and 0 <= y < g.height and not g.ink[y][x] and not outside.ink[y][x]:
            outside.ink[y][x] = True
            todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    out = Grid(g.width, g.height)
    for y in range(g.height):
        for x in range(g.width):
            out.ink[y][x] = not g.ink[y][x] and not outside.ink[y][x]
    return out


def extrude(g, depth):
    out = Grid(g.width, g.height)
    for y in range(g.height):
        for x in range(g.width):
            out.ink[y][x] = any(g.get(x - k, y - k) for k in range(depth + 1))
    return out


# Chrome down the face: (share of the height where the band starts, colour,
# rows of ordered dither that lead into it). The white-to-blue horizon is hard.
CHROME = [(0.0, LIGHT, 0), (0.16, HIGHLIGHT, 3), (0.53, MID, 0), (0.80, LIGHT, 3)]
FROST = [(0.0, HIGHLIGHT, 0), (0.40, LIGHT, 2), (0.80, MID, 2)]  # grades fall on stems, not bars
# The number's own recipe, without white, so that the lower third stands back from BBS.
NUMBER_FILL = [(0.0, LIGHT, 0), (0.40, MID, 2)]


def fill_colour(fill, row, rows, x):
    colour = fill[0][1]
    for share, index, dither in fill[1:]:
        start = round(share * (rows - 1))
        if row >= start:
            colour = index
        elif dither and row >= start - dither:
            if x % 4 in GRADES[dither][row - (start - dither)]:
                colour = index
    return colour


def block_shadow(mask, st):
    """The face extruded down and right, and the outline that closes it."""
    body = extrude(mask, st.depth)
    return body, dilate(body)


def drop_shadow(mask, edge, st):
    """The outline offset down and right, kept out of the counters and off
    the steps of the lean, where a shadow pixel on its own reads as dirt."""
    inside = enclosed(mask)
    for y in range(mask.height):
        for x in range(mask.width):
            if inside.ink[y][x]:
                edge.ink[y][x] = False  # an outline inside a small counter would close it
    body = Grid(mask.width, mask.height)
    for y in range(mask.height):
        for x in range(mask.width):
            body.ink[y][x] = edge.get(x - st.depth, y - st.depth) and not inside.ink[y][x]

    def shows(x, y):
        return body.get(x, y) and not edge.get(x, y) and not mask.get(x, y)

    lone = [(x, y) for y in range(mask.height) for x in range(mask.width)
            if shows(x, y) and not any(shows(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy)]
    for x, y in lone:
        body.ink[y][x] = False
    return body, body


def face_colour(mask, st, fill, top, x, y):
    """The chrome band of the row, with the bevel's light and dark edges."""
    colour = fill_colour(fill, y - top, st.height, x)
    top_edge = not mask.get(x, y - 1) and not mask.get(x + 1, y - 1)  # the lean's steps are none
    if top_edge or (st.block and not (mask.get(x - 1, y) and mask.get(x, y - 1))):
        return fill[0][1] if fill is NUMBER_FILL else HIGHLIGHT  # the number has no white
    if st.block and (not mask.get(x, y + 1) or not mask.get(x + 1, y)):
        return SHADOW if colour == MID else MID
    return colour


def paint(canvas, mask, st, top, fill):
    """The face in chrome bands, outlined; large lettering gets a bevel (light
    top and left, dark lower right) and an extruded block shadow closed by the
    outline, small lettering a light top edge and a flat drop shadow."""
    px = canvas.load()
    edge = dilate(mask)
    body, rim = block_shadow(mask, st) if st.block else drop_shadow(mask, edge, st)
    for y in range(mask.height):
        for x in range(mask.width):
            if mask.ink[y][x]:
                px[x, y] = face_colour(mask, st, fill, top, x, y)
            elif edge.ink[y][x]:
                px[x, y] = OUTLINE
            elif body.ink[y][x]:
                px[x, y] = SHADOW
            elif rim.ink[y][x]:
                px[x, y] = OUTLINE


def lettering(canvas, text, st, top, fill):
    """Draws a centred line; returns the faces' left and right edges."""
    width = line_width(text, st) + st.depth
    left = (WIDTH - width) // 2
    mask, right = set_line(text, st, left, top, WIDTH, HEIGHT)
    paint(canvas, mask, st, top, fill)
    return left, right


def speed_bars(canvas, st, top, left, right, gap):
    """Leaning bars that run out from both sides of a word, each a flat tone of its letters."""
    for first, rows, reach, colour in ((2, 4, 50, LIGHT), (st.height // 2 - 3, 5, 76, HIGHLIGHT),
                                       (st.height - 7, 4, 62, MID)):
        mask = Grid(WIDTH, HEIGHT)
        for y in range(first, first + rows):
            shift = lean_shift(st, y) // 2
            mask.fill(left - gap - reach + shift, top + y, left - gap + shift, top + y + 1)
            mask.fill(right + gap + shift, top + y, right + gap + reach + shift, top + y + 1)
        paint(canvas, mask, st, top, [(0.0, colour, 0)])


# A 4x4 ordered dither: the threshold, in sixteenths, of each position.
BAYER = ((0, 8, 2, 10), (12, 4, 14, 6), (3, 11, 1, 9), (15, 7, 13, 5))
COPPER = (BACKGROUND, OUTLINE, MID, LIGHT, HIGHLIGHT)


# How far in from each screen edge each row of a copper bar starts, top to
# bottom: the core reaches furthest, so each end tapers to a point.
BAR_REACH = (44, 36, 31, 28, 31, 36, 44)


def band_frame(canvas):
    """Copper bars above and below the message band, two rows clear of its
    lines: seven rows from indigo through blue to a white core and back, lit
    in the middle and darkening by ordered dither toward the ends, which taper
    in solid runs (a dither into black would leave lone dots) before the
    screen's edges, so that they read as light rather than as stripes."""
    px = canvas.load()
    for top in (79, 106):
        for row, peak in enumerate((1, 2, 3, 4, 3, 2, 1)):
            y = top + row
            for x in range(WIDTH):
                d = abs(x - (WIDTH - 1) / 2)
                level = peak * (1.0 if d < 40 else max(0.0, 1 - (d - 40) / 112))
                threshold = (BAYER[y % 4][x % 4] + 0.5) / 16
                px[x, y] = COPPER[min(4, int(level + threshold)) if level > 0 else 0]
                if x < BAR_REACH[row] or x > WIDTH - 1 - BAR_REACH[row]:
                    px[x, y] = BACKGROUND
                elif px[x, y] == BACKGROUND:
                    px[x, y] = OUTLINE


def star(canvas, x, y, arms, diagonals=()):
    """A glint: arms fading out in the given colours, nearest first."""
    px = canvas.load()
    px[x, y] = HIGHLIGHT
    for d, colour in enumerate(arms, 1):
        for dx, dy in ((d, 0), (-d, 0), (0, d), (0, -d)):
            px[x + dx, y + dy] = colour
    for d, colour in enumerate(diagonals, 1):
        for dx, dy in ((d, d), (-d, d), (d, -d), (-d, -d)):
            px[x + dx, y + dy] = colour


def the_with_streaks(canvas, left, top):
    """THE, leaning nearly twice as hard as the name, with three streaks trailing it
    in from the left, each in one tone of its letters."""
    mask, _ = set_line("THE", THE, left, top, WIDTH, HEIGHT)
    paint(canvas, mask, THE, top, FROST)
    for first, rows, reach, colour in ((1, 2, 18, LIGHT), (5, 2, 30, HIGHLIGHT), (9, 2, 22, MID)):
        streak = Grid(WIDTH, HEIGHT)
        for y in range(first, first + rows):
            shift = lean_shift(THE, y) // 2
            streak.fill(left - 4 - reach + shift, top + y, left - 4 + shift, top + y + 1)
        paint(canvas, streak, THE, top, [(0.0, colour, 0)])


# The lines of the picture. Face rows: THE 8-19, the name 28-67, the band's copper bars in rows 79-85 and
# 106-112, BBS 118-147, the operators 183-193; the number's faces sit in rows
# 160-172.
THE = Style(height=12, stem=3, bar=2, cut=2, inner=0, width=11, gap=4, depth=1, lean=0.4, block=False)
NAME = Style(height=40, stem=8, bar=6, cut=5, inner=2, width=27, gap=6, depth=4, lean=0.22, middle=18)
BOARD = Style(height=30, stem=6, bar=5, cut=4, inner=1, width=24, gap=5, depth=3, lean=0.22, middle=13)
SMALL = Style(height=11, stem=2, bar=2, cut=2, inner=0, width=8, gap=3, depth=1, lean=0.25, middle=4, block=False)
NUMBER = Style(height=13, stem=2, bar=2, cut=2, inner=0, width=9, gap=0, depth=1, lean=0.25, middle=5,
               block=False)

NUMBER_TOP, NUMBER_ROWS, NUMBER_FACE_TOP = 157, 21, 3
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
    entries[OUTLINE] = (8, 6, 26)    # dark, but still an edge on black, and darker than the balls' rims
    entries[SHADOW] = (24, 16, 46)   # the extrusion, a blue-violet below the face's mid blue: depth
    return entries


def save_png(canvas, path):
    flat = []
    for r, g, b in palette():
        flat += [round(v * 255 / 63) for v in (r, g, b)]
    canvas.putpalette(flat)
    canvas.save(path, optimize=False)


def number_glyph(c):
    """One character of the dial-in number in a cell of its own width."""
    face = slant(letter(c, NUMBER), NUMBER)
    width = (trimmed_width(face) if c != " " else letter(c, NUMBER).width) + NUMBER.depth + 3
    cell = Image.new("P", (width, NUMBER_ROWS), BACKGROUND)
    if c != " ":
        mask = Grid(width, NUMBER_ROWS)
        for y in range(face.height):
            for x in range(face.width):
                if face.ink[y][x] and x + 1 < width:
                    mask.ink[NUMBER_FACE_TOP + y][x + 1] = True
        paint(cell, mask, NUMBER, NUMBER_FACE_TOP, NUMBER_FILL)
    return cell


LEGEND = [(".", BACKGROUND), ("o", HIGHLIGHT), ("+", LIGHT), ("=", MID), ("x", OUTLINE), ("s", SHADOW)]


def write_number_glyphs(path):
    symbol = {index: ch for ch, index in LEGEND}
    with open(path, "w") as out:
        out.write("# The characters of the dial-in number, drawn into rows %d-%d of the title\n"
                  "# at build time, side by side and centred, each as wide as its block.\n"
                  "# Each block: \"glyph C\", then %d rows of equal width in the symbols below.\n"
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
    the_with_streaks(canvas, 64, 8)  # its streaks start no further left than the bars' tips
    name_left, name_right = lettering(canvas, "WALRUSES", NAME, 28, CHROME)
    left, right = lettering(canvas, "BBS", BOARD, 118, CHROME)
    speed_bars(canvas, BOARD, 118, left, right + round(BOARD.lean * BOARD.height), 9)
    lettering(canvas, "SYSOPS: TUSK & BLUBBER", SMALL, 183, FROST)
    band_frame(canvas)
    # a great star where the name begins, clear of the balls' paths, and a
    # lesser one where it ends, which the top ball sweeps over
    star(canvas, name_left + 8, 28, [HIGHLIGHT] * 3 + [LIGHT] * 2 + [MID] * 2 + [OUTLINE], [HIGHLIGHT, LIGHT, MID])
    star(canvas, name_right + 3, 27, [HIGHLIGHT, LIGHT, LIGHT, MID], [LIGHT])
    return canvas


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: draw_title.py DRAFT_FOLDER  (writes a draft title.png and number_glyphs.txt there)")
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.abspath(sys.argv[1])
    if folder == here:
        sys.exit("draw_title.py: %s holds the hand-finished art; write the draft to another folder" % here)
    os.makedirs(folder, exist_ok=True)
    save_png(draw_title(), os.path.join(folder, "title.png"))
    write_number_glyphs(os.path.join(folder, "number_glyphs.txt"))
