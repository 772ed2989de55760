#!/usr/bin/env python3
"""Draws Isotopia's icons and writes the parts of its resource script that
follow from the periodic table:

  element1.ico ... element103.ico  the element buttons' icons (16 x 16 and
        32 x 32, 32-bit): the symbol on a tile coloured by the element's
        family; elements without an isotope in the table have a grey symbol;
  quit.ico, help.ico, copy.ico     the dialogs' Quit, Help and Copy buttons;
  elements.rc         the ICON lines (1200 + Z and the buttons' icons) and a
                      string table with the symbols (300 + Z);
  element_buttons.rc  the periodic system's 103 buttons (200 + Z, "&H" to
                      "&Lr"), laid out as the periodic table, for the
                      dialog template to include.

usage: make_icons.py ISOTOPES_CSV OUTDIR"""
import csv
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'drafton'))
from make_pictures import Canvas, ico as ico_of, write_if_changed as write_bytes_if_changed  # noqa: E402

SYMBOLS = ('H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn '
           'Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce '
           'Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn '
           'Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr').split()
assert len(SYMBOLS) == 103

# Letters 7 rows high above the baseline and 2 below it (for g, p, y).
GLYPHS = {
    'A': [' 111 ', '1   1', '1   1', '11111', '1   1', '1   1', '1   1'],
    'B': ['1111 ', '1   1', '1   1', '1111 ', '1   1', '1   1', '1111 '],
    'C': [' 111 ', '1   1', '1    ', '1    ', '1    ', '1   1', ' 111 '],
    'D': ['111  ', '1  1 ', '1   1', '1   1', '1   1', '1  1 ', '111  '],
    'E': ['11111', '1    ', '1    ', '1111 ', '1    ', '1    ', '11111'],
    'F': ['11111', '1    ', '1    ', '1111 ', '1    ', '1    ', '1    '],
    'G': [' 111 ', '1   1', '1    ', '1 111', '1   1', '1   1', ' 1111'],
    'H': ['1   1', '1   1', '1   1', '11111', '1   1', '1   1', '1   1'],
    'I': ['111', ' 1 ', ' 1 ', ' 1 ', ' 1 ', ' 1 ', '111'],
    'K': ['1   1', '1  1 ', '1 1  ', '11   ', '1 1  ', '1  1 ', '1   1'],
    'L': ['1    ', '1    ', '1    ', '1    ', '1    ', '1    ', '11111'],
    'M': ['1   1', '11 11', '1 1 1', '1 1 1', '1   1', '1   1', '1   1'],
    'N': ['1   1', '11  1', '1 1 1', '1  11', '1   1', '1   1', '1   1'],
    'O': [' 111 ', '1   1', '1   1', '1   1', '1   1', '1   1', ' 111 '],
    'P': ['1111 ', '1   1', '1   1', '1111 ', '1    ', '1    ', '1    '],
    'R': ['1111 ', '1   1', '1   1', '1111 ', '1 1  ', '1  1 ', '1   1'],
    'S': [' 1111', '1    ', '1    ', ' 111 ', '    1', '    1', '1111 '],
    'T': ['11111', '  1  ', '  1  ', '  1  ', '  1  ', '  1  ', '  1  '],
    'U': ['1   1', '1   1', '1   1', '1   1', '1   1', '1   1', ' 111 '],
    'V': ['1   1', '1   1', '1   1', '1   1', '1   1', ' 1 1 ', '  1  '],
    'W': ['1   1', '1   1', '1   1', '1 1 1', '1 1 1', '1 1 1', ' 1 1 '],
    'X': ['1   1', '1   1', ' 1 1 ', '  1  ', ' 1 1 ', '1   1', '1   1'],
    'Y': ['1   1', '1   1', ' 1 1 ', '  1  ', '  1  ', '  1  ', '  1  '],
    'Z': ['11111', '    1', '   1 ', '  1  ', ' 1   ', '1    ', '11111'],
    'a': ['    ', '    ', '111 ', '   1', '1111', '1  1', '1111'],
    'b': ['1   ', '1   ', '111 ', '1  1', '1  1', '1  1', '111 '],
    'c': ['    ', '    ', ' 111', '1   ', '1   ', '1   ', ' 111'],
    'd': ['   1', '   1', ' 111', '1  1', '1  1', '1  1', ' 111'],
    'e': ['    ', '    ', ' 11 ', '1  1', '1111', '1   ', ' 111'],
    'f': [' 11', '1  ', '111', '1  ', '1  ', '1  ', '1  '],
    'g': ['    ', '    ', ' 111', '1  1', '1  1', '1  1', ' 111', '   1', '111 '],
    'h': ['1   ', '1   ', '111 ', '1  1', '1  1', '1  1', '1  1'],
    'i': ['1', ' ', '1', '1', '1', '1', '1'],
    'k': ['1   ', '1   ', '1  1', '1 1 ', '11  ', '1 1 ', '1  1'],
    'l': ['1', '1', '1', '1', '1', '1', '1'],
    'm': ['     ', '     ', '11 1 ', '1 1 1', '1 1 1', '1 1 1', '1 1 1'],
    'n': ['    ', '    ', '111 ', '1  1', '1  1', '1  1', '1  1'],
    'o': ['    ', '    ', ' 11 ', '1  1', '1  1', '1  1', ' 11 '],
    'p': ['    ', '    ', '111 ', '1  1', '1  1', '1  1', '111 ', '1   ', '1   '],
    'r': ['   ', '   ', '1 1', '11 ', '1  ', '1  ', '1  '],
    's': ['    ', '    ', ' 111', '1   ', ' 11 ', '   1', '111 '],
    't': [' 1 ', ' 1 ', '111', ' 1 ', ' 1 ', ' 1 ', '  1'],
    'u': ['    ', '    ', '1  1', '1  1', '1  1', '1  1', ' 111'],
    'y': ['    ', '    ', '1  1', '1  1', '1  1', '1  1', ' 111', '   1', '111 '],
}

# Tile colours by family.
FAMILIES = [
    ((3, 11, 19, 37, 55, 87), (255, 204, 170)),              # alkali metals
    ((4, 12, 20, 38, 56, 88), (255, 230, 160)),              # alkaline-earth metals
    ((1, 6, 7, 8, 15, 16, 34), (225, 245, 185)),             # other non-metals
    ((9, 17, 35, 53, 85), (185, 240, 240)),                  # halogens
    ((2, 10, 18, 36, 54, 86), (230, 215, 250)),              # noble gases
    ((5, 14, 32, 33, 51, 52), (205, 235, 215)),              # metalloids
    ((13, 31, 49, 50, 81, 82, 83, 84), (215, 222, 230)),     # post-transition metals
    (tuple(range(57, 72)), (250, 215, 235)),                 # lanthanides
    (tuple(range(89, 104)), (245, 200, 210)),                # actinides
]
TRANSITION = (200, 220, 250)
INK, GREY_INK, EDGE = (10, 10, 40), (140, 140, 150), (120, 120, 135)


def family_colour(z):
    for members, colour in FAMILIES:
        if z in members:
            return colour
    return TRANSITION


def place(z):
    """Column (1..18) and row (1..7 the periods, 9 and 10 the f-block rows)."""
    periods = [(1, 2), (3, 10), (11, 18), (19, 36), (37, 54), (55, 86), (87, 103)]
    if 58 <= z <= 71:
        return z - 58 + 4, 9
    if 90 <= z <= 103:
        return z - 90 + 4, 10
    for row, (first, last) in enumerate(periods, 1):
        if first <= z <= last:
            k = z - first
            if row == 1:
                return (1 if k == 0 else 18), row
            if row <= 3:
                return (k + 1 if k < 2 else k + 11), row
            if row <= 5:
                return k + 1, row
            # Periods 6 and 7: La and Ac stand in group 3, the f-block below.
            if k <= 2:
                return k + 1, row
            return z - (71 if row == 6 else 103) + 3, row
    raise ValueError(z)


def glyph_width(ch):
    return len(GLYPHS[ch][0])


def element_image(z, size, present):
    s = size // 16
    img = Canvas(size, size, None)
    img.rect(0, 0, size - 1, size - 1, EDGE)
    img.rect(1, 1, size - 2, size - 2, family_colour(z))
    symbol = SYMBOLS[z - 1]
    width = (sum(glyph_width(c) for c in symbol) + len(symbol) - 1) * s
    x = (size - width + 1) // 2
    top = 3 * s
    ink = INK if present else GREY_INK
    for ch in symbol:
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    img.rect(x + col * s, top + row * s, x + (col + 1) * s - 1, top + (row + 1) * s - 1, ink)
        x += (glyph_width(ch) + 1) * s
    return img


def shape_image(size, shape):
    img = Canvas(size, size, None)
    k = size / 32.0
    for y in range(size):
        for x in range(size):
            img.pixels[y][x] = shape((x + 0.5) / k - 0.5, (y + 0.5) / k - 0.5)
    return img


def near(ax, ay, bx, by, px, py, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= w


def help_shape(x, y):
    # A white question mark on a blue disc.
    r = math.hypot(x - 15.5, y - 15.5)
    if r > 13.5:
        return None
    arc = abs(math.hypot(x - 15.5, y - 11.5) - 4.5) <= 1.6 and not (x < 15.5 and y > 11.5)
    if arc or (14 <= x <= 17 and 15 <= y <= 19) or math.hypot(x - 15.5, y - 23.5) <= 1.9:
        return (255, 255, 255)
    return (30, 80, 200)


def quit_shape(x, y):
    # An open door with an arrow leaving through it.
    if 6 <= x <= 18 and 4 <= y <= 28 and (x <= 7 or x >= 17 or y <= 5 or y >= 27):
        return (90, 60, 30)
    if 8 <= x <= 14 and 6 <= y <= 27 and x - 8 <= (y - 6) * 0.2 + 6:
        return (170, 120, 60)
    if near(13, 16, 27, 16, x, y, 1.6) or near(27, 16, 22, 11, x, y, 1.6) or near(27, 16, 22, 21, x, y, 1.6):
        return (200, 30, 30)
    return None


def copy_shape(x, y):
    # Two sheets, the front one with lines of text.
    def sheet(x0, y0, px, py):
        return x0 <= px <= x0 + 15 and y0 <= py <= y0 + 19
    if sheet(12, 9, x, y):
        if x in (12, 27) or y in (9, 28):
            return (60, 60, 90)
        if 15 <= x <= 24 and int(y) in (13, 16, 19, 22, 25):
            return (60, 90, 170)
        return (255, 255, 255)
    if sheet(5, 3, x, y):
        if x in (5, 20) or y in (3, 22):
            return (60, 60, 90)
        return (225, 230, 240)
    return None


def ico(draw):
    """The icon file of the pictures draw(size) makes at 16 and 32 pixels."""
    return ico_of((16, 32), draw)


def write_if_changed(path, data):
    write_bytes_if_changed(path, data.encode('utf-8') if isinstance(data, str) else data)


def present_elements(path):
    with open(path, encoding='utf-8') as f:
        rows = [line for line in f if not line.startswith('#')]
    return {row['symbol'] for row in csv.DictReader(rows) if row.get('symbol') not in (None, '', 'NONE')}


# The layout of the buttons in dialog units.
LEFT, TOP, PITCH_X, PITCH_Y, WIDTH, HEIGHT, F_GAP = 6, 6, 17, 14, 16, 13, 5


def button_lines():
    lines = ['// Generated by make_icons.py: the element buttons, 200 + Z, as the periodic table.']
    for z in range(1, 104):
        col, row = place(z)
        x = LEFT + (col - 1) * PITCH_X
        y = TOP + (row - 1) * PITCH_Y + (F_GAP - PITCH_Y if row >= 9 else 0)
        style = 'BS_PUSHBUTTON | BS_ICON' + (' | WS_TABSTOP | WS_GROUP' if z == 1 else '')
        lines.append('  CONTROL "&%s", %d, "Button", %s, %d, %d, %d, %d'
                     % (SYMBOLS[z - 1], 200 + z, style, x, y, WIDTH, HEIGHT))
    return '\n'.join(lines) + '\n'


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    present = present_elements(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    rc = ['// Generated by make_icons.py: the element icons and symbols, and the button icons.',
          '102 ICON "help.ico"', '1103 ICON "copy.ico"', '1110 ICON "quit.ico"']
    for z in range(1, 104):
        symbol = SYMBOLS[z - 1]
        shown = symbol in present
        write_if_changed(os.path.join(out, 'element%d.ico' % z),
                         ico(lambda size, z=z, shown=shown: element_image(z, size, shown)))
        rc.append('%d ICON "element%d.ico"' % (1200 + z, z))
    for name, shape in (('help', help_shape), ('quit', quit_shape), ('copy', copy_shape)):
        write_if_changed(os.path.join(out, name + '.ico'), ico(lambda size, shape=shape: shape_image(size, shape)))
    rc += ['', 'STRINGTABLE', 'BEGIN']
    rc += ['  %d, "%s"' % (300 + z, SYMBOLS[z - 1]) for z in range(1, 104)]
    rc += ['END', '']
    write_if_changed(os.path.join(out, 'elements.rc'), '\n'.join(rc))
    write_if_changed(os.path.join(out, 'element_buttons.rc'), button_lines())


if __name__ == '__main__':
    main()
