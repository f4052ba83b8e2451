#!/usr/bin/env python3
"""Draws the style pictures of the skinned components as 24-bit BMP files.

Run from this folder: python3 make_pictures.py. The files are kept in the
repository; the build embeds every *.bmp of this folder as a bitmap resource
named after the file (upper case, without extension).
"""
import os
import struct

MAGENTA = (255, 0, 255)
HERE = os.path.dirname(os.path.abspath(__file__))


def rgb(h):
    return ((h >> 16) & 255, (h >> 8) & 255, h & 255)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Pic:
    def __init__(self, w, h, fill=MAGENTA):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, c)

    def vgrad(self, x0, y0, x1, y1, top, bottom):
        n = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            c = mix(top, bottom, (y - y0) / n)
            for x in range(x0, x1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1):
            self.set(x, y0, c)
            self.set(x, y1 - 1, c)
        for y in range(y0, y1):
            self.set(x0, y, c)
            self.set(x1 - 1, y, c)

    def round_box(self, x0, y0, x1, y1, border, top, bottom, outside, r=2):
        """A box with a border and a gradient face; corners outside the
        rounding take the outside colour."""
        self.rect(x0, y0, x1, y1, outside)
        self.vgrad(x0 + 1, y0 + 1, x1 - 1, y1 - 1, top, bottom)
        self.frame(x0, y0, x1, y1, border)
        for i in range(r):
            for j in range(r - i):
                for (x, y) in ((x0 + i, y0 + j), (x1 - 1 - i, y0 + j), (x0 + i, y1 - 1 - j), (x1 - 1 - i, y1 - 1 - j)):
                    self.set(x, y, outside)
        if r:
            for (x, y) in ((x0 + r, y0 + 1), (x0 + 1, y0 + r), (x1 - 1 - r, y0 + 1), (x1 - 2, y0 + r),
                           (x0 + r, y1 - 2), (x0 + 1, y1 - 1 - r), (x1 - 1 - r, y1 - 2), (x1 - 2, y1 - 1 - r)):
                self.set(x, y, border)

    def save(self, name):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += bytes(row - len(line))
            data += line
        header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(os.path.join(HERE, name + '.bmp'), 'wb') as f:
            f.write(header + info + data)


# Per style: accent (selection colours of the table), face (frame colour),
# border (control border), button frame size, transparency of buttons and
# title buttons, title height, title-button size.
STYLES = {
    'MACOS': dict(accent=rgb(0x3973C4), face=rgb(0xE7E7E7), border=rgb(0x7F7F7F), button=(84, 23), btrans=True,
                  ttrans=False, title=23, tbtn=17, check=(60, 17), radio=(64, 17), tab=(36, 27), line=(17, 7),
                  scroll=(72, 18)),
    'WINXP': dict(accent=rgb(0x3169C6), face=rgb(0xEFEBDE), border=rgb(0x002CC8), button=(18, 21), btrans=False,
                  ttrans=False, title=29, tbtn=21, check=(52, 13), radio=(52, 13), tab=(18, 18), line=(8, 1),
                  scroll=(72, 18)),
    'DEEPBLUE': dict(accent=rgb(0x444AA0), face=rgb(0xE8E8E8), border=rgb(0x000000), button=(74, 21), btrans=False,
                     ttrans=False, title=32, tbtn=19, check=(52, 13), radio=(52, 13), tab=(12, 17), line=(5, 5)),
    'PROTEIN': dict(accent=rgb(0x2D30C4), face=rgb(0xFBFBFB), border=rgb(0x000000), button=(74, 21), btrans=False,
                    ttrans=True, title=23, tbtn=19, check=(52, 13), radio=(52, 13), tab=(18, 17), line=(10, 5)),
    'BLUEGLASS': dict(accent=rgb(0x5E5EEC), face=rgb(0xE7E7E7), border=rgb(0x000000), button=(77, 27), btrans=True,
                      ttrans=True, title=33, tbtn=19, check=(52, 13), radio=(52, 13), tab=(18, 17), line=(10, 5)),
}
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def light(c, t=0.6):
    return mix(c, WHITE, t)


def dark(c, t=0.3):
    return mix(c, BLACK, t)


def button_strip(name, s):
    fw, h = s['button']
    p = Pic(fw * 3, h)
    outside = MAGENTA if s['btrans'] else s['face']
    faces = [(WHITE, light(s['accent'], 0.8)), (WHITE, light(s['accent'], 0.55)), (light(s['accent'], 0.5), WHITE)]
    borders = [dark(s['accent'], 0.2), s['accent'], dark(s['accent'], 0.4)]
    for i in range(3):
        p.round_box(i * fw, 0, (i + 1) * fw, h, borders[i], faces[i][0], faces[i][1], outside, 3 if h > 21 else 2)
    p.save(name + '_BUTTON')


def glyph_strip(name, role, s, size, kind):
    w, h = size
    fw = w // 4
    # Check boxes draw their picture opaque in the MacOS style: give that
    # strip the face colour around the box instead of the transparent key.
    bg = s['face'] if name == 'MACOS' else MAGENTA
    p = Pic(w, h, bg)
    for i in range(4):
        x0 = i * fw
        bw = min(fw, h, 13)
        bx, by = x0 + (fw - bw) // 2, (h - bw) // 2
        disabled = i >= 2
        border = (160, 160, 160) if disabled else dark(s['accent'], 0.2)
        mark = (160, 160, 160) if disabled else dark(s['accent'], 0.3)
        if kind == 'box':
            p.round_box(bx, by, bx + bw, by + bw, border, WHITE, light(s['accent'], 0.85), bg, 0)
            # Parts: checked, unchecked, checked disabled, unchecked disabled.
            if i % 2 == 0:
                for k in range(3):
                    for d in range(2):
                        p.set(bx + 3 + k, by + 5 + k + d, mark)
                for k in range(5):
                    for d in range(2):
                        p.set(bx + 5 + k, by + 7 - k + d, mark)
        else:
            cx, cy, r = bx + bw / 2 - 0.5, by + bw / 2 - 0.5, bw / 2
            for y in range(by, by + bw):
                for x in range(bx, bx + bw):
                    d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                    if d <= r - 1:
                        p.set(x, y, WHITE)
                    elif d <= r:
                        p.set(x, y, border)
                    if i % 2 == 0 and d <= r / 2.5:
                        p.set(x, y, mark)
    p.save(name + '_' + role)


def title_buttons(name, s):
    n = s['tbtn']
    p = Pic(n * 18, n)
    bg = MAGENTA if s['ttrans'] else s['accent']
    p.rect(0, 0, n * 18, n, bg)
    for f in range(18):
        kind, state = f // 3, f % 3
        x0 = f * n
        face = [light(s['accent'], 0.25), light(s['accent'], 0.5), dark(s['accent'], 0.25)][state]
        p.round_box(x0 + 1, 1, x0 + n - 1, n - 1, WHITE if state else light(s['accent'], 0.7), face, dark(face, 0.15), bg, 2)
        ink = WHITE
        m = n // 4
        a, b = x0 + m + 1, x0 + n - m - 1
        t, u = m + 1, n - m - 1
        if kind == 0:  # control box: a small window
            p.frame(a, t, b, u, ink)
            p.rect(a, t, b, t + 2, ink)
        elif kind == 1:  # help: a question mark
            p.rect(a + 1, t, b - 1, t + 1, ink)
            p.rect(b - 2, t, b - 1, t + (u - t) // 2, ink)
            p.rect((a + b) // 2, t + (u - t) // 2, (a + b) // 2 + 1, u - 2, ink)
            p.set((a + b) // 2, u - 1, ink)
        elif kind == 2:  # maximize
            p.frame(a, t, b, u, ink)
            p.rect(a, t, b, t + 2, ink)
        elif kind == 3:  # restore: two windows
            p.frame(a + 2, t, b, u - 2, ink)
            p.rect(a, t + 2, b - 2, u, face)
            p.frame(a, t + 2, b - 2, u, ink)
            p.rect(a, t + 2, b - 2, t + 4, ink)
        elif kind == 4:  # minimize
            p.rect(a, u - 2, b - 2, u, ink)
        else:  # close
            for k in range(b - a):
                for d in (0, 1):
                    p.set(a + k, t + k + d, ink)
                    p.set(b - 1 - k, t + k + d, ink)
    p.save(name + '_TITLEBTN')


def title_sections(name, s):
    h = s['title']
    top, bottom = light(s['accent'], 0.35), dark(s['accent'], 0.1)
    for role, w in (('TITLE_LEFT', 12), ('TITLE_CLIENT', 6), ('TITLE_RIGHT', 12)):
        p = Pic(w, h)
        p.vgrad(0, 0, w, h, top, bottom)
        p.rect(0, 0, w, 1, light(s['accent'], 0.6))
        p.save(name + '_' + role)


def three_part(name, role, s, fw, h, horizontal=True):
    p = Pic(fw * 3, h)
    for i in range(3):
        p.round_box(i * fw, 0, (i + 1) * fw, h, dark(s['accent'], 0.2), light(s['accent'], 0.6), s['accent'], MAGENTA, 1)
    p.save(name + '_' + role)


def misc(name, s):
    three_part(name, 'PROGRESSBAR', s, 6, 12)
    bar = Pic(15, 5)
    bar.round_box(0, 0, 15, 5, s['border'], (200, 200, 200), WHITE, MAGENTA, 1)
    bar.save(name + '_TRACKBAR_BAR')
    for role, (w, h) in (('TRACKBAR_SLIDER', (11, 19)), ('TRACKBAR_SLIDER_V', (19, 11))):
        sl = Pic(w, h)
        sl.round_box(0, 0, w, h, dark(s['accent'], 0.2), WHITE, light(s['accent'], 0.5), MAGENTA, 2)
        sl.save(name + '_' + role)
    # Six arrow buttons of a vertical bar: up normal/hot/pressed, down ...
    sb = Pic(96, 16)
    for i in range(6):
        x0 = i * 16
        face = [light(s['accent'], 0.75), light(s['accent'], 0.5), s['accent']][i % 3]
        sb.round_box(x0, 0, x0 + 16, 16, dark(s['accent'], 0.2), WHITE, face, MAGENTA, 1)
        for k in range(4):
            y = 6 + k if i < 3 else 9 - k
            sb.rect(x0 + 8 - k, y, x0 + 8 + k, y + 1, BLACK)
    sb.save(name + '_SCROLLBAR_BUTTON')
    three_part(name, 'SCROLLBAR_TRACK', s, 4, 16)
    glyph_strip(name, 'CHECKLIST', s, (52, 13), 'box')
    tw, th = s['tab']
    tab = Pic(tw, th)
    half = tw // 2
    tab.round_box(0, 0, half, th + 2, s['border'], WHITE, s['face'], MAGENTA, 2)
    tab.round_box(half, 2, tw, th + 2, s['border'], light(s['accent'], 0.7), light(s['accent'], 0.45), MAGENTA, 2)
    tab.save(name + '_TAB')
    lw, lh = s['line']
    line = Pic(lw, lh, s['face'])
    line.rect(0, 0, lw, 1, s['border'])
    line.save(name + '_TAB_LINE')
    hd = Pic(8 if name in ('WINXP', 'BLUEGLASS') else 7, 84)
    hd.vgrad(0, 0, hd.w, 84, light(s['accent'], 0.3), s['accent'])
    for y in range(36, 48, 3):
        hd.rect(2, y, hd.w - 2, y + 1, WHITE)
    hd.save(name + '_SIDECHENNEL_HANDLE')
    cb = Pic(1, 21 if name in ('WINXP', 'BLUEGLASS') else 20)
    cb.vgrad(0, 0, 1, cb.h, light(s['accent'], 0.3), s['accent'])
    cb.save(name + '_SIDECHENNEL_BAR')


def scroll_buttons(name, s, h):
    p = Pic(72, h)
    for i in range(4):
        x0 = i * 18
        face = light(s['accent'], 0.75 if i % 2 == 0 else 0.45)
        p.round_box(x0, 0, x0 + 18, h, dark(s['accent'], 0.2), WHITE, face, MAGENTA, 1)
        for k in range(4):
            x = x0 + 7 + k if i < 2 else x0 + 10 - k
            p.rect(x, h // 2 - 3 + k, x + 1, h // 2 + 4 - k, BLACK)
    p.save(name + '_SCROLLBUTTON')


for name, s in STYLES.items():
    button_strip(name, s)
    glyph_strip(name, 'CHECKBOX', s, s['check'], 'box')
    glyph_strip(name, 'RADIOBUTTON', s, s['radio'], 'radio')
    title_buttons(name, s)
    title_sections(name, s)
    misc(name, s)
scroll_buttons('MACOS', STYLES['MACOS'], 18)
scroll_buttons('WINXP', STYLES['WINXP'], 18)
scroll_buttons('MORE', STYLES['DEEPBLUE'], 17)

# Pictures outside the table.
bg = Pic(8, 8, (0xE7, 0xE7, 0xE7))
for y in range(0, 8, 2):
    bg.rect(0, y, 8, y + 1, (0xEF, 0xEF, 0xEF))
bg.save('MACOS_FORM_BACKGROUND')
bg = Pic(8, 8, (0xFB, 0xFB, 0xFB))
for i in range(8):
    bg.set(i, i, (0xF0, 0xF0, 0xF4))
bg.save('PROTEIN_FORM_BACKGROUND')
mb = Pic(1, 22)
mb.vgrad(0, 0, 1, 22, WHITE, (0xD8, 0xD8, 0xD8))
mb.save('MACOS_MENU_BAR')
ms = Pic(1, 20)
ms.vgrad(0, 0, 1, 20, light(rgb(0x3973C4), 0.3), rgb(0x3973C4))
ms.save('MACOS_MENU_SELECT')
ck = Pic(16, 16, WHITE)
for k in range(3):
    for d in range(2):
        ck.set(4 + k, 7 + k + d, BLACK)
for k in range(5):
    for d in range(2):
        ck.set(7 + k, 9 - k + d, BLACK)
ck.save('MENU_CHECKED')
for name, (w, h), accent in (('MACOS_COMBOBOX_BUTTON', (16, 17), rgb(0x3973C4)),
                             ('WINXP_COMBOBOX_BUTTON', (16, 18), rgb(0x3169C6))):
    cbx = Pic(w, h)
    cbx.round_box(0, 0, w, h, dark(accent, 0.2), light(accent, 0.7), light(accent, 0.4), MAGENTA, 2)
    for k in range(4):
        cbx.rect(8 - k, h // 2 + 1 - k, 8 + k, h // 2 + 2 - k, BLACK)
    cbx.save(name)
pin = Pic(7, 9, MAGENTA)
pin.frame(1, 0, 6, 5, BLACK)
pin.rect(0, 5, 7, 6, BLACK)
pin.rect(3, 6, 4, 9, BLACK)
pin.save('SIDECHANNEL_BTN')
pb = Pic(52, 12, MAGENTA)
for i in range(4):
    x0 = i * 13
    pb.round_box(x0, 0, x0 + 13, 12, BLACK if i % 2 else (96, 96, 96), WHITE, (0xE0, 0xE0, 0xE0), MAGENTA, 1)
    pb.rect(x0 + 3, 5, x0 + 10, 6, BLACK)
    if i >= 2:
        pb.rect(x0 + 6, 2, x0 + 7, 9, BLACK)
pb.save('PANEL_BUTTON')
# The title bar's own icon for forms without one: a bowl with chopsticks on
# an orange tile; magenta corners stay transparent.
ic = Pic(16, 16, MAGENTA)
ic.round_box(0, 0, 16, 16, (0xA8, 0x4A, 0x10), (0xFF, 0xB0, 0x48), (0xE8, 0x70, 0x18), MAGENTA, 2)
for y in range(8, 13):
    half = int(round(6 * (1 - ((y - 7.5) / 5.5) ** 2) ** 0.5))
    ic.rect(8 - half, y, 8 + half, y + 1, WHITE)
ic.rect(3, 7, 13, 8, WHITE)
ic.rect(6, 13, 10, 14, WHITE)
for k in range(5):
    ic.set(8 + k, 6 - k, (0x50, 0x28, 0x10))
    ic.set(10 + k, 6 - k, (0x50, 0x28, 0x10))
ic.save('SUI_APPICON')
