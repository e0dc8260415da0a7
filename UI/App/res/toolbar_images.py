"""The tool bars' pictures: one bitmap per button of the mode bar, the snap bar's strip, and one
"ico<Name>" bitmap per built-in modelling tool, whose names are the ones the tools' sources ask
for. Grey (192, 192, 192) is their transparent colour. draw_images.py runs it."""
import math
import os
import re

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE, RED, GREEN, ORANGE, PURPLE, TEAL, DARK = (30, 70, 170), (190, 40, 30), (40, 130, 50), (220, 120, 20), \
    (110, 50, 150), (20, 130, 140), (70, 70, 70)

# A 3 x 5 pixel font: each character is five rows of three bits.
FONT = {
    'A': (2, 5, 7, 5, 5), 'B': (6, 5, 6, 5, 6), 'C': (3, 4, 4, 4, 3), 'D': (6, 5, 5, 5, 6), 'E': (7, 4, 6, 4, 7),
    'F': (7, 4, 6, 4, 4), 'G': (3, 4, 5, 5, 3), 'H': (5, 5, 7, 5, 5), 'I': (7, 2, 2, 2, 7), 'J': (1, 1, 1, 5, 2),
    'K': (5, 5, 6, 5, 5), 'L': (4, 4, 4, 4, 7), 'M': (5, 7, 7, 5, 5), 'N': (6, 5, 5, 5, 5), 'O': (2, 5, 5, 5, 2),
    'P': (6, 5, 6, 4, 4), 'Q': (2, 5, 5, 6, 3), 'R': (6, 5, 6, 5, 5), 'S': (3, 4, 2, 1, 6), 'T': (7, 2, 2, 2, 2),
    'U': (5, 5, 5, 5, 7), 'V': (5, 5, 5, 5, 2), 'W': (5, 5, 7, 7, 5), 'X': (5, 5, 2, 5, 5), 'Y': (5, 5, 2, 2, 2),
    'Z': (7, 1, 2, 4, 7), '0': (7, 5, 5, 5, 7), '1': (2, 6, 2, 2, 7), '2': (6, 1, 2, 4, 7), '3': (6, 1, 2, 1, 6),
    '4': (5, 5, 7, 1, 1), '5': (7, 4, 6, 1, 6), '6': (3, 4, 7, 5, 7), '7': (7, 1, 2, 2, 2), '8': (7, 5, 7, 5, 7),
    '9': (7, 5, 7, 1, 6),
}


def canvas(w, h):
    return [[GREY] * w for _ in range(h)]


def text(px, s, x0, y0, colour, scale):
    """Writes s at (x0, y0), each font pixel a square of scale pixels, a pixel apart."""
    for n, ch in enumerate(s):
        for row, bits in enumerate(FONT[ch]):
            for col in range(3):
                if bits & (4 >> col):
                    for dy in range(scale):
                        for dx in range(scale):
                            x, y = x0 + n * 4 * scale + col * scale + dx, y0 + row * scale + dy
                            if 0 <= y < len(px) and 0 <= x < len(px[0]):
                                px[y][x] = colour


def centred_text(px, s, y0, colour, scale):
    width = len(s) * 4 * scale - scale
    text(px, s, (len(px[0]) - width) // 2, y0, colour, scale)


def shape(px, kind, box, colour):
    """Draws a small pictogram in box (left, top, right, bottom), bounds exclusive."""
    l, t, r, b = box
    cx, cy, rad = (l + r - 1) / 2, (t + b - 1) / 2, min(r - l, b - t) / 2 - 0.5
    for y in range(t, b):
        for x in range(l, r):
            dx, dy = x - cx, y - cy
            d = (dx * dx + dy * dy) ** 0.5
            on = {
                'arc': rad * 0.8 <= ((dx * dx + (dy - rad * 0.6) ** 2) ** 0.5) <= rad + 0.9 and dy <= rad * 0.4,
                'curve': abs(dy + rad * 0.6 * math.sin(dx / rad * 3.2)) <= 1.2 and abs(dx) <= rad,
                'line': abs(dx + dy) <= 1.2 and abs(dx) <= rad * 0.9,
                'diamond': rad * 0.6 <= abs(dx) + abs(dy) <= rad,
                'patch': abs(dx) + abs(dy) * 0.5 <= rad and dy >= -rad * 0.6 and (x + y) % 3 != 0,
                'grid': abs(dx) <= rad and abs(dy) <= rad * 0.7 and (round(dx) % 4 == 0 or round(dy) % 4 == 0),
                'box': (abs(dx) <= rad * 0.7 and abs(dy) <= rad * 0.7) and (abs(abs(dx) - rad * 0.7) < 1
                                                                        or abs(abs(dy) - rad * 0.7) < 1 or dx == dy),
                'ball': d <= rad,
                'ring': rad * 0.55 <= d <= rad,
                'arrow': dx >= -rad * 0.6 and abs(dy) <= (dx + rad * 0.6) * 0.45 and dx <= rad * 0.8,
                'dots': (round(dx) % 5 == 0 and round(dy) % 5 == 0) and abs(dx) <= rad and abs(dy) <= rad,
                'cross': (abs(dx) <= 1 or abs(dy) <= 1) and d <= rad,
                'square': abs(dx) <= rad * 0.75 and abs(dy) <= rad * 0.75,
                'lens': abs(dx) <= rad and abs(dy) <= rad * 0.45 * (1 - (dx / rad) ** 2) + 0.6,
                'frame': (abs(abs(dx) - rad * 0.8) <= 1 and abs(dy) <= rad * 0.8)
                or (abs(abs(dy) - rad * 0.8) <= 1 and abs(dx) <= rad * 0.8),
            }[kind]
            if on:
                px[y][x] = colour


# The tools' families by the words of their names: the pictogram and its colour.
FAMILIES = [
    (('Arc', 'Fillet'), 'arc', BLUE),
    (('Circle',), 'ring', BLUE),
    (('Ellipse',), 'lens', BLUE),
    (('Segm', 'LineArc'), 'line', BLUE),
    (('Rect',), 'frame', BLUE),
    (('RegPoly',), 'diamond', BLUE),
    (('Solid', 'Prism'), 'box', PURPLE),
    (('PolyCube', 'PolyCylinder', 'PolyDisc', 'PolyPlane', 'PolySphere', 'PolyTorus', 'CreatePoly', 'SubSurf',
      'PMFill', 'Decimator', 'Nurbs2Poly', 'PointMesh', 'Info'), 'grid', ORANGE),
    (('Surf', 'Extrusion', 'FillPath', 'HeightField', 'Sweep', 'NurbsSurf', 'Text'), 'patch', GREEN),
    (('Camera',), 'lens', DARK),
]


def tool_picture(name):
    """36 x 36: the family's pictogram above up to three letters and digits of the name."""
    px = canvas(36, 36)
    pictogram, colour = 'curve', BLUE
    for words, kind, family_colour in FAMILIES:
        if any(word in name for word in words):
            pictogram, colour = kind, family_colour
            break
    shape(px, pictogram, (4, 2, 32, 20), colour)
    words = re.findall(r'[A-Z][a-z]*|[0-9]+', name[3:])
    # The pictogram tells the first word's family; the letters tell the tools of a family apart.
    rest = words[1:] if len(words) > 1 else words
    letters = (rest[0][:3] if len(rest) == 1 else ''.join(w[0] for w in rest)).upper()[:3]
    centred_text(px, letters, 23, BLACK, 2)
    return px


def tool_icon_names(root):
    """The "ico<Name>" bitmaps the tools' sources ask for, tests left out."""
    names = set()
    for top in ('scene', 'nurbs', 'leaves', 'mesh', 'tools', 'kgl_ps', 'PlugIns'):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d not in ('tests', 'testing', 'fuzz')]
            for file in files:
                if file.endswith(('.cpp', '.h')):
                    with open(os.path.join(folder, file), encoding='utf-8', errors='replace') as f:
                        names.update(re.findall(r'"(ico[A-Za-z0-9_]+)"', f.read()))
    return sorted(names)


# The mode bar's bitmaps: pick modes, view commands, two switches, the two library browsers and
# the local and global frames.
MODE_PICTURES = {
    640: ('arrow', BLUE, ''), 722: ('dots', RED, ''), 723: ('square', GREEN, 'CP'),
    677: ('frame', DARK, 'A'), 678: ('frame', DARK, 'S'), 679: ('ring', TEAL, ''),
    788: ('cross', ORANGE, ''), 789: ('grid', ORANGE, ''),
    647: ('ball', RED, 'M'), 646: ('box', PURPLE, 'L'),
    779: ('cross', BLUE, 'L'), 778: ('cross', DARK, 'G'),
}


def mode_picture(kind, colour, letters):
    px = canvas(24, 24)
    shape(px, kind, (1, 1, 23, 17 if letters else 23), colour)
    if letters:
        centred_text(px, letters, 18, BLACK, 1)
    return px


# The snap bar's strip: the four grids, then object points and the snap flags, 3D and the second
# switch, in image order.
SNAP_PICTURES = [('grid', BLUE, '1'), ('grid', BLUE, '2'), ('grid', BLUE, '3'), ('grid', BLUE, '4'),
                 ('dots', RED, ''), ('frame', GREEN, 'C'), ('frame', GREEN, 'A'), ('frame', GREEN, 'B'),
                 ('cross', ORANGE, 'E'), ('line', ORANGE, 'S'), ('text', BLACK, '3D'), ('ring', PURPLE, 'M'),
                 ('diamond', PURPLE, 'X'), ('text', BLACK, '2')]


def snap_picture(kind, colour, letters):
    if kind == 'text':
        px = canvas(24, 24)
        centred_text(px, letters, 7, colour, 2)
        return px
    return mode_picture(kind, colour, letters)


def draw(write_bmp, root):
    """Writes the bitmaps next to this script and their resource lines into toolbar_images.rc."""
    lines = []
    for number, picture in MODE_PICTURES.items():
        write_bmp('mode_%d.bmp' % number, mode_picture(*picture))
        lines.append('%d BITMAP "mode_%d.bmp"' % (number, number))
    strip = [[] for _ in range(24)]
    for picture in SNAP_PICTURES:
        for y, row in enumerate(snap_picture(*picture)):
            strip[y] += row
    write_bmp('snap_strip.bmp', strip)
    lines.append('701 BITMAP "snap_strip.bmp"')
    os.makedirs('tools', exist_ok=True)
    for name in tool_icon_names(root):
        write_bmp(os.path.join('tools', name + '.bmp'), tool_picture(name))
        lines.append('%s BITMAP "tools/%s.bmp"' % (name, name))
    with open('toolbar_images.rc', 'w') as f:
        f.write('/* The tool bars\' bitmaps, written by toolbar_images.py. */\n' + '\n'.join(lines) + '\n')
