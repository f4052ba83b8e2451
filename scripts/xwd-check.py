#!/usr/bin/env python3
"""Reads screen dumps of the X server (xwd format) for the Xvfb checks.

  xwd-check.py fills DUMP            the program's window covers the whole
                                     screen: no black band at the right or
                                     bottom edge
  xwd-check.py caption A B C         A (gift off), B (gift on), C (gift off
                                     again): A and C differ only in one
                                     button-sized patch, and B differs from
                                     both there
  xwd-check.py bottom A B W H        the bottom-left 300x20 pixels of the
                                     screen in A and of the W x H screen in B
                                     are the same (B shows the program at its
                                     new size, not A stretched)
  xwd-check.py box A B L T R BOT      a message box opened between A and B
                                     is drawn at L,T-R,BOT in B: its frame's
                                     dark bottom edge, and its text, right of
                                     its icon, new since A
  xwd-check.py png DUMP OUT.png      writes the dump as a PNG, to look at
"""
import struct
import sys
import zlib


def load(path):
    data = open(path, 'rb').read()
    f = struct.unpack('>25I', data[:100])
    header_size, width, height = f[0], f[4], f[5]
    byte_order, bits, stride, colours = f[7], f[11], f[12], f[19]
    return {
        'w': width, 'h': height, 'stride': stride, 'bytes': bits // 8,
        'order': 'little' if byte_order == 0 else 'big',
        'px': data[header_size + colours * 12:],
    }


def pixel(img, x, y):
    i = y * img['stride'] + x * img['bytes']
    v = int.from_bytes(img['px'][i:i + img['bytes']], img['order'])
    return (v >> 16) & 255, (v >> 8) & 255, v & 255


def diff_box(a, b, box=None):
    """The bounding box (x0, y0, x1, y1) of the pixels that differ, or None."""
    x0, y0, x1, y1 = box or (0, 0, a['w'], a['h'])
    found = None
    for y in range(y0, y1):
        ra = a['px'][y * a['stride'] + x0 * a['bytes']:y * a['stride'] + x1 * a['bytes']]
        rb = b['px'][y * b['stride'] + x0 * b['bytes']:y * b['stride'] + x1 * b['bytes']]
        if ra == rb:
            continue
        for x in range(x0, x1):
            if pixel(a, x, y) != pixel(b, x, y):
                if found is None:
                    found = [x, y, x + 1, y + 1]
                else:
                    found = [min(found[0], x), min(found[1], y), max(found[2], x + 1), max(found[3], y + 1)]
    return found


def fills(path):
    img = load(path)
    w, h = img['w'], img['h']
    edges = [(w - 1 - d, y) for d in (0, 2) for y in range(0, h, 16)] + \
            [(x, h - 1 - d) for d in (0, 2) for x in range(0, w, 16)]
    black = [p for p in edges if pixel(img, *p) == (0, 0, 0)]
    if len(black) > len(edges) // 4:
        print('black along the edges at', black[:8])
        return False
    return True


def caption(before, on, off):
    a, b, c = load(before), load(on), load(off)
    box = diff_box(a, c)
    if box is None:
        print('the screen is the same before gift on and after gift off')
        return False
    width, height = box[2] - box[0], box[3] - box[1]
    print('gift off before and after differ in', box)
    if width > 120 or height > 40:
        print('that is more than a button')
        return False
    if diff_box(a, b, box) is None or diff_box(b, c, box) is None:
        print('gift on shows the same there')
        return False
    return True


def bottom(before, after, width, height):
    a, b = load(before), load(after)
    width, height = int(width), int(height)
    for dy in range(1, 21):
        for x in range(0, 300):
            if pixel(a, x, a['h'] - dy) != pixel(b, x, height - dy):
                print('the status bar differs at', x, height - dy)
                return False
    return True


def box(before, after, left, top, right, bottom):
    a, b = load(before), load(after)
    left, top, right, bottom = int(left), int(top), int(right), int(bottom)
    if left < 0 or top < 0 or right > b['w'] or bottom > b['h'] or right - left < 120 or bottom - top < 80:
        print('no box-sized place:', left, top, right, bottom)
        return False
    edge = [pixel(b, x, bottom - 1) for x in range(left + 2, right - 2)]
    dark = sum(1 for p in edge if max(p) < 100)
    if dark < 0.9 * len(edge):
        print('no frame along the bottom of the box:', dark, 'of', len(edge), 'pixels dark')
        return False
    # The text: below the caption, above the buttons, right of the icon.
    new = 0
    for y in range(top + 30, bottom - 45):
        for x in range(left + 56, right - 8):
            p = pixel(b, x, y)
            if sum(p) < 200 and pixel(a, x, y) != p:
                new += 1
    if new < 40:
        print('no text in the box:', new, 'dark pixels new there')
        return False
    return True


def png(path, out):
    img = load(path)
    rows = b''
    for y in range(img['h']):
        rows += b'\0' + bytes(v for x in range(img['w']) for v in pixel(img, x, y))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    with open(out, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', img['w'], img['h'], 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
    return True


if __name__ == '__main__':
    what, args = sys.argv[1], sys.argv[2:]
    ok = {'fills': fills, 'caption': caption, 'bottom': bottom, 'box': box, 'png': png}[what](*args)
    sys.exit(0 if ok else 1)
