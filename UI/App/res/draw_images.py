#!/usr/bin/env python3
"""Draws the program's own icon, cursors, image-list strips and tool bar pictures as small files
next to this script. Run it again after changing a drawing or adding a tool; the files it writes
are kept in the tree."""
import os
import struct

import toolbar_images

MAGENTA = (255, 0, 255)
PALETTE = [(40, 90, 170), (200, 70, 50), (60, 150, 70), (220, 170, 40), (120, 80, 160), (40, 150, 160),
           (90, 90, 90), (180, 110, 60)]


def glyph(kind, size, colour):
    """A square, disc, ring, triangle, cross, diamond, bars or frame in colour on magenta."""
    w, h = size
    c = ((w - 1) / 2, (h - 1) / 2)
    r = min(w, h) / 2 - 1.5
    px = [[MAGENTA] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            dx, dy = x - c[0], y - c[1]
            d2 = dx * dx + dy * dy
            inside = [
                abs(dx) <= r * 0.8 and abs(dy) <= r * 0.8,
                d2 <= r * r,
                r * r * 0.45 <= d2 <= r * r,
                dy >= -r * 0.8 and abs(dx) <= (dy + r * 0.8) * 0.6 and dy <= r * 0.8,
                abs(dx) <= 1.2 or abs(dy) <= 1.2,
                abs(dx) + abs(dy) <= r,
                (x // 3) % 2 == 0 and abs(dy) <= r * 0.8 and abs(dx) <= r * 0.9,
                (abs(abs(dx) - r * 0.8) <= 1 and abs(dy) <= r * 0.8) or (abs(abs(dy) - r * 0.8) <= 1 and abs(dx) <= r * 0.8),
            ][kind % 8]
            if inside:
                px[y][x] = colour
    return px


def strip(count, size):
    w, h = size
    rows = [[] for _ in range(h)]
    for i in range(count):
        g = glyph(i, size, PALETTE[(i // 8 + i) % len(PALETTE)])
        for y in range(h):
            rows[y] += g[y]
    return rows


def write_bmp(name, rows):
    """An 8-bit bitmap with the colours it uses as its palette."""
    h, w = len(rows), len(rows[0])
    colours = sorted({p for row in rows for p in row})
    index = {c: i for i, c in enumerate(colours)}
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in colours)
    stride = (w + 3) & ~3
    data = b''.join(bytes(index[p] for p in row) + b'\0' * (stride - w) for row in reversed(rows))
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(data), 2835, 2835, len(colours), 0)
    offset = 14 + 40 + len(palette)
    with open(name, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset) + header + palette + data)


def dib32(rows, transparent):
    """A 32-bit DIB with its AND mask, as icon and cursor files hold them."""
    h, w = len(rows), len(rows[0])
    pixels = b''.join(bytes((b, g, r, 0 if (r, g, b) == transparent else 255))
                      for row in reversed(rows) for r, g, b in row)
    mask_stride = ((w + 31) // 32) * 4
    mask = b''
    for row in reversed(rows):
        bits = 0
        for x, p in enumerate(row):
            if p == transparent:
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, 'big')
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def write_icon(name, images, kind, hotspots=None):
    entries, blobs = b'', b''
    offset = 6 + 16 * len(images)
    for i, rows in enumerate(images):
        blob = dib32(rows, MAGENTA)
        w, h = len(rows[0]), len(rows)
        a, b = hotspots[i] if hotspots else (1, 32)
        entries += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, a, b, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(name, 'wb') as f:
        f.write(struct.pack('<HHH', 0, kind, len(images)) + entries + blobs)


def cursor(shape):
    """An arrow with a small sign beside it: plus, no-entry, cross-hair, hand or none."""
    rows = [[MAGENTA] * 32 for _ in range(32)]
    for y in range(16):
        for x in range(y // 2 + 1):
            rows[y][x] = (0, 0, 0) if x in (0, y // 2) or y == 15 else (255, 255, 254)
    sign = {'plus': lambda x, y: abs(x - 22) <= 1 and 16 <= y <= 28 or abs(y - 22) <= 1 and 16 <= x <= 28,
            'stop': lambda x, y: 25 <= (x - 22) ** 2 + (y - 22) ** 2 <= 36 or (abs(x - y) <= 1 and 18 <= x <= 26),
            'cross': lambda x, y: (x == 22 and 12 <= y <= 31) or (y == 22 and 12 <= x <= 31),
            'box': lambda x, y: (x in (16, 28) and 16 <= y <= 28) or (y in (16, 28) and 16 <= x <= 28),
            'none': lambda x, y: False}[shape]
    for y in range(32):
        for x in range(32):
            if sign(x, y):
                rows[y][x] = (0, 0, 0)
    return rows


if __name__ == '__main__':
    write_icon('Ordalis.ico', [strip(1, (32, 32)), strip(1, (16, 16))], 1)
    for name, shape in [('add.cur', 'plus'), ('arrow.cur', 'none'), ('no_drop.cur', 'stop'),
                        ('pick.cur', 'cross'), ('select.cur', 'box')]:
        write_icon(name, [cursor(shape)], 2, [(0, 0)])
    write_bmp('browser.bmp', strip(66, (16, 15)))
    write_bmp('material_editor.bmp', strip(8, (17, 17)))
    write_bmp('small.bmp', strip(16, (16, 16)))
    write_bmp('material_editor_plain.bmp', strip(8, (16, 16)))
    write_bmp('essentials_thumbnails.bmp', strip(6, (125, 103)))
    write_bmp('essentials_banner.bmp', [row + [MAGENTA] for row in strip(8, (73, 76))])
    toolbar_images.draw(write_bmp, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..'))
