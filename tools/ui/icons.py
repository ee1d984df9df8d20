"""The command icons (MenuSymbols.png) and their captions (MenuTitels.png).

Nine frames of 180 x 184, three to a row. Each icon stands in the lower part
of its frame on a gilded plaque; the caption sheet holds each command's name
in white capitals in the top 40 rows of the matching frame.
"""
import numpy as np

from . import common, paint
from .paint import Canvas, S

FW, FH = 180, 184
CAPTIONS = ["BACK", "CREATE PUZZLE", "OPEN PUZZLE", "SAVE PUZZLE", "LOAD IMAGE", "WINDOWSIZE",
            "HELP", "CREDITS", "SAVE & CLOSE"]
PLAQUE = (22, 46, 158, 182)       # left, top, right, bottom of the plaque in a frame

RED_TOP, RED_BOTTOM, RED_LINE = (214, 58, 44), (138, 22, 24), (84, 14, 14)
CREAM, BROWN = (252, 242, 220), (112, 60, 28)


def plaque(c):
    x0, y0, x1, y1 = PLAQUE
    shadow = c.mask(paint.rrect([x0 + 2, y0 + 4, x1 + 2, y1 + 1], 26))
    c.fill(common.gaussian_blur(shadow, 2.0), (40, 10, 8), 0.45)
    c.fill(c.mask(paint.rrect([x0, y0, x1, y1], 26)), (150, 82, 28))
    inner = c.mask(paint.rrect([x0 + 4, y0 + 4, x1 - 4, y1 - 4], 22))
    c.fill(inner, paint.vgrad(FH, FW, y0, y1, (255, 232, 160), (226, 150, 58)))
    gloss = c.mask(paint.rrect([x0 + 8, y0 + 7, x1 - 8, y0 + 58], 18))
    c.fill(gloss * paint.vgrad(FH, FW, y0, y0 + 60, (1, 1, 1), (0, 0, 0))[..., 0], (255, 255, 255), 0.45)


def symbol(c, mask, top=RED_TOP, bottom=RED_BOTTOM, edge=RED_LINE, outline=3.0, sheen=True):
    """Fills a shape in the icons' style: dark rim, shaded body, light sheen."""
    c.fill(paint.grow(mask, outline), edge)
    ys = np.nonzero(mask.any(axis=1))[0]
    y0, y1 = (ys.min(), ys.max()) if ys.size else (0, FH)
    c.fill(mask, paint.vgrad(FH, FW, y0, y1, top, bottom))
    if sheen:
        band = paint.vgrad(FH, FW, y0, y0 + (y1 - y0) * 0.5, (1, 1, 1), (0, 0, 0))[..., 0]
        c.fill(mask * band, (255, 255, 255), 0.28)


def icon_back(c):
    # A bold arrow turning back to the left.
    m = c.mask(paint.union(
        paint.arc([58, 78, 134, 158], 270, 90, 20),
        paint.rect([78, 78, 96, 98]),
        paint.poly([(52, 88), (84, 62), (84, 114)])))
    body = c.mask(paint.arc([58, 78, 134, 158], 270, 90, 20))
    stem = c.mask(paint.rect([84, 78, 97, 98]))
    tail = c.mask(paint.rect([70, 138, 97, 158]))
    head = c.mask(paint.poly([(50, 88), (86, 60), (86, 116)]))
    symbol(c, np.clip(body + stem + tail + head, 0, 1))


def icon_create(c):
    piece = c.mask(paint.puzzle_piece(48, 78, 70))
    symbol(c, piece)
    # A sparkle: the piece is new.
    star = c.mask(paint.poly(_star(128, 76, 22, 8, 4)))
    symbol(c, star, (255, 255, 236), (250, 214, 90), (150, 90, 20), 2.0, sheen=False)
    plus = c.mask(paint.union(paint.rect([76, 104, 90, 136]), paint.rect([67, 113, 99, 127])))
    c.fill(plus, CREAM)


def _star(cx, cy, r_out, r_in, n):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        ang = np.pi * i / n - np.pi / 2
        pts.append((cx + r * np.cos(ang), cy + r * np.sin(ang)))
    return pts


def icon_open(c):
    back = c.mask(paint.union(paint.rrect([40, 82, 140, 162], 6), paint.rrect([40, 72, 82, 90], 5)))
    symbol(c, back, (176, 98, 40), (120, 62, 26), (70, 34, 14), 2.5, sheen=False)
    piece = c.mask(paint.puzzle_piece(72, 74, 44))
    symbol(c, piece, (230, 70, 52), (150, 26, 26), RED_LINE, 2.0)
    front = c.mask(paint.poly([(46, 112), (150, 112), (136, 164), (38, 164)]))
    symbol(c, front, (250, 206, 120), (214, 146, 60), (110, 58, 22), 2.5)


def _floppy(c, x, y, size, body_top=RED_TOP, body_bottom=RED_BOTTOM):
    k = size / 100.0
    body = c.mask(paint.poly([(x, y), (x + 84 * k, y), (x + 100 * k, y + 16 * k), (x + 100 * k, y + 100 * k),
                              (x, y + 100 * k)]))
    symbol(c, body, body_top, body_bottom)
    shutter = c.mask(paint.rrect([x + 22 * k, y + 2 * k, x + 76 * k, y + 34 * k], 3 * k))
    c.fill(shutter, paint.vgrad(FH, FW, y, y + 34 * k, (236, 230, 220), (176, 170, 160)))
    c.fill(c.mask(paint.rect([x + 58 * k, y + 7 * k, x + 68 * k, y + 29 * k])), (92, 88, 84))
    label = c.mask(paint.rrect([x + 14 * k, y + 48 * k, x + 86 * k, y + 96 * k], 4 * k))
    c.fill(label, CREAM)
    return (x + 14 * k, y + 48 * k, x + 86 * k, y + 96 * k)


def icon_save(c):
    lx0, ly0, lx1, ly1 = _floppy(c, 44, 64, 92)
    piece = c.mask(paint.puzzle_piece(lx0 + 22, ly0 + 12, 26))
    c.fill(paint.grow(piece, 1.5), RED_LINE)
    c.fill(piece, (200, 50, 40))


def icon_load_image(c):
    frame = c.mask(paint.rrect([34, 70, 146, 160], 5))
    symbol(c, frame, (200, 130, 60), (130, 72, 30), (70, 34, 14), 2.5, sheen=False)
    pic = [44, 80, 136, 150]
    c.fill(c.mask(paint.rect(pic)), paint.vgrad(FH, FW, 80, 150, (130, 190, 236), (250, 214, 150)))
    c.fill(c.mask(paint.ellipse([110, 88, 128, 106])), (255, 236, 120))
    c.fill(c.mask(paint.poly([(44, 150), (44, 128), (72, 100), (100, 132), (114, 118), (136, 140), (136, 150)])),
           (92, 130, 62))
    c.fill(c.mask(paint.poly([(66, 106), (72, 100), (79, 108), (72, 110)])), (246, 246, 240))
    # The arrow that brings the picture in.
    arrow = c.mask(paint.union(paint.rect([80, 48, 100, 84]), paint.poly([(66, 82), (114, 82), (90, 110)])))
    symbol(c, arrow, (120, 200, 90), (50, 130, 50), (26, 70, 26), 2.5)


def icon_window(c):
    # A small game window whose title bar carries the game's title.
    x0, y0, x1, y1 = 30, 66, 150, 160
    c.fill(c.mask(paint.rrect([x0 - 2, y0 - 2, x1 + 2, y1 + 2], 6)), (70, 40, 26))
    c.fill(c.mask(paint.rrect([x0, y0, x1, y1], 5)), (236, 236, 232))
    c.fill(c.mask(paint.rect([x0 + 4, y0 + 18, x1 - 4, y1 - 4])), (150, 30, 30))
    for k, col in enumerate([(232, 78, 64), (244, 190, 60), (100, 190, 80)]):
        cx = x0 + 10 + k * 11
        c.fill(c.mask(paint.ellipse([cx - 4, y0 + 5, cx + 4, y0 + 13])), col)
    c.fill(c.mask(paint.text((x0 + 37, y0 + 9.5), "VudivUdover", common.FONT_COND_BOLD, 12.0, anchor="lm")),
           (60, 40, 30))
    # Tiles inside, and resize arrows.
    for ty in range(3):
        for tx in range(5):
            bx, by = x0 + 8 + tx * 22, y0 + 22 + ty * 22
            c.fill(c.mask(paint.rect([bx, by, bx + 19, by + 19])), (176 - 10 * ((tx + ty) % 2), 42, 40))
    arr = c.mask(paint.union(
        paint.line([(64, 146), (118, 104)], 9),
        paint.poly([(50, 156), (56, 128), (80, 150)]),
        paint.poly([(132, 92), (126, 120), (104, 98)])))
    symbol(c, arr, (255, 244, 214), (238, 200, 120), (90, 40, 20), 2.5, sheen=False)


def icon_help(c):
    ring = c.mask(paint.ellipse([40, 60, 140, 160]))
    symbol(c, ring)
    c.fill(c.mask(paint.ellipse([50, 70, 130, 150])), paint.vgrad(FH, FW, 70, 150, (255, 250, 236), (240, 220, 180)))
    q = c.mask(paint.text((90, 112), "?", common.FONT_BOLD, 74))
    symbol(c, q, outline=1.5)


def icon_credits(c):
    # A scroll of names with a golden star.
    paper = c.mask(paint.rrect([44, 66, 126, 158], 4))
    symbol(c, paper, (255, 248, 228), (236, 214, 170), (120, 80, 40), 2.5, sheen=False)
    for k in range(6):
        y = 82 + k * 12
        c.fill(c.mask(paint.rrect([54, y, 116 - (k % 3) * 10, y + 5], 2)), (150, 100, 70))
    for y in (62, 152):
        roll = c.mask(paint.rrect([38, y, 132, y + 12], 6))
        symbol(c, roll, (200, 130, 60), (130, 72, 30), (70, 34, 14), 2.0, sheen=False)
    star = c.mask(paint.poly(_star(124, 132, 30, 13, 5)))
    symbol(c, star, (255, 236, 120), (230, 160, 40), (130, 70, 16), 2.5)


def icon_save_close(c):
    _floppy(c, 34, 62, 84)
    # A round close badge: the game ends after saving.
    badge = c.mask(paint.ellipse([96, 110, 150, 164]))
    symbol(c, badge, (250, 224, 140), (220, 150, 50), (120, 64, 20), 2.5)
    cross = c.mask(paint.union(paint.line([(111, 125), (135, 149)], 8), paint.line([(135, 125), (111, 149)], 8)))
    c.fill(paint.grow(cross, 1.0), RED_LINE)
    c.fill(cross, (200, 40, 36))


ICONS = [icon_back, icon_create, icon_open, icon_save, icon_load_image, icon_window, icon_help,
         icon_credits, icon_save_close]


def symbols():
    sheet = Canvas(FW * 3, FH * 3, rgb=(150, 82, 28))
    for k, draw in enumerate(ICONS):
        c = Canvas(FW, FH, rgb=(150, 82, 28))
        plaque(c)
        draw(c)
        c.paste_into(sheet, (k % 3) * FW, (k // 3) * FH)
    common.save_png(sheet.image(), "etc/MenuSymbols.png")


def titles():
    sheet = Canvas(FW * 3, FH * 3, rgb=(255, 255, 255))
    for k, caption in enumerate(CAPTIONS):
        c = Canvas(FW, FH, rgb=(255, 255, 255))
        size = 22.0
        while True:
            m = c.mask(paint.text((FW / 2, 20), caption, common.FONT_COND_BOLD, size))
            cols = np.nonzero(m.any(axis=0))[0]
            if cols.max() - cols.min() <= FW - 12:
                break
            size -= 0.5
        # A soft dark halo keeps the white letters readable on any backdrop.
        c.fill(np.clip(common.gaussian_blur(paint.grow(m, 1.5), 1.2), 0, 1), (40, 14, 10), 0.55)
        c.fill(m, (255, 255, 255))
        c.a[40:, :] = 0
        c.paste_into(sheet, (k % 3) * FW, (k // 3) * FH)
    rgb = np.where((sheet.a > 0)[..., None], sheet.rgb, 255.0)
    common.save_png(common.rgba_from(rgb, sheet.a), "etc/MenuTitels.png")
