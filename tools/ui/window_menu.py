"""Pictures of the window-size menu: miniature desktop, game window and title bar corner."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import backdrops, common, paint
from .paint import Canvas

TITLE = "VudivUdover"
TITLE_COLOURS = [(255, 204, 64), (255, 146, 48), (255, 96, 72), (255, 236, 160), (140, 214, 96),
                 (255, 204, 64), (255, 146, 48), (255, 96, 72), (255, 236, 160), (140, 214, 96),
                 (255, 204, 64)]


def no_magenta(rgb):
    """Pictures without alpha load under a magenta mask: keep that colour out."""
    m = (rgb[..., 0] == 255) & (rgb[..., 1] == 0) & (rgb[..., 2] == 255)
    rgb[m] = (254, 0, 254)
    return rgb


def mini_screen():
    """A miniature desktop: a blue surface inside a thin dark frame."""
    w, h = 412, 312
    xs, ys = common.grid(w, h)
    rgb = np.zeros((h, w, 3))
    rgb[...] = paint.vgrad(h, w, 0, h, (92, 90, 88), (54, 52, 50))
    inner = (xs > 7) & (xs < w - 7) & (ys > 7) & (ys < h - 7)
    r = np.sqrt(((xs - w * 0.35) / w) ** 2 + ((ys - h * 0.3) / h) ** 2)
    blue = common.lerp_color((96, 160, 230), (20, 56, 130), np.clip(r * 1.4, 0, 1))
    # Soft light rays across the desktop.
    ang = np.arctan2(ys - h * 0.3, xs - w * 0.35)
    rays = (np.sin(ang * 9) * 0.5 + 0.5) * np.clip(1 - r * 1.5, 0, 1) * 0.12
    blue = blue + (255 - blue) * rays[..., None]
    rgb[inner] = blue[inner]
    # A thin light bevel on the frame.
    edge = ((xs < 2) | (ys < 2)) & ~inner
    rgb[edge] = rgb[edge] * 0.6 + 255 * 0.4
    rgb = np.clip(rgb, 8, 255)
    common.save_jpeg(Image.fromarray(no_magenta(np.rint(rgb).astype(np.uint8)), "RGB"), "etc/MiniScreen.jpg")


def mini_window():
    """The game's title picture: the title in coloured letters on the background's tiles."""
    w, h = 375, 282
    tiles = backdrops.tiles(800, 600, 50, seed=101)
    base = Image.fromarray(np.rint(tiles).astype(np.uint8), "RGB").resize((w, h), Image.LANCZOS)
    c = Canvas(w, h)
    c.rgb[...] = np.asarray(base, dtype=np.float64)
    c.a[...] = 1.0
    size = 60
    while ImageFont.truetype(common.FONT_BOLD, size).getlength(TITLE) > w - 36:
        size -= 1
    f = ImageFont.truetype(common.FONT_BOLD, size)
    widths = [f.getlength(ch) for ch in TITLE]
    x = (w - sum(widths)) / 2
    letters = []
    for ch, wd in zip(TITLE, widths):
        letters.append((x, ch))
        x += wd
    for k, (lx, ch) in enumerate(letters):
        bob = 6 * np.sin(k * 0.9)
        m = c.mask(paint.text((lx, 128 + bob), ch, common.FONT_BOLD, size, anchor="ls"))
        c.fill(np.clip(common.gaussian_blur(common.shift(m, 3, 4), 2.0), 0, 1), (30, 6, 6), 0.7)
        c.fill(paint.grow(m, 2.0), (70, 14, 12))
        col = np.asarray(TITLE_COLOURS[k % len(TITLE_COLOURS)], dtype=np.float64)
        c.fill(m, paint.vgrad(h, w, 80 + bob, 130 + bob, np.minimum(col + 50, 255), col * 0.85))
    # A few puzzle pieces below the title.
    for k, (px, col) in enumerate([(110, (255, 204, 64)), (170, (255, 236, 160)), (230, (255, 146, 48))]):
        m = c.mask(paint.puzzle_piece(px, 176 + (k % 2) * 8, 36))
        c.fill(np.clip(common.gaussian_blur(common.shift(m, 3, 4), 2.0), 0, 1), (30, 6, 6), 0.6)
        c.fill(paint.grow(m, 1.5), (70, 14, 12))
        c.fill(m, paint.vgrad(h, w, 170, 220, np.minimum(np.asarray(col) + 40, 255), np.asarray(col) * 0.8))
    rgb = np.clip(np.rint(c.rgb), 8, 255).astype(np.uint8)
    common.save_jpeg(Image.fromarray(no_magenta(rgb), "RGB"), "etc/MiniWindow.jpg")


def window_corner():
    """The left end of a title bar: three round window buttons and the title. RGB, no alpha."""
    w, h = 78, 11
    c = Canvas(w, h, rgb=(221, 221, 221), alpha=1.0)
    c.rgb[...] = paint.vgrad(h, w, 0, h, (236, 236, 236), (212, 212, 212))
    for k, col in enumerate([(236, 86, 72), (246, 190, 56), (98, 196, 82)]):
        cx = 5.5 + 7 * k
        c.fill(c.mask(paint.ellipse([cx - 3.2, 2.3, cx + 3.2, 8.7])), np.asarray(col) * 0.7)
        c.fill(c.mask(paint.ellipse([cx - 2.5, 3.0, cx + 2.5, 8.0])), col)
    # The title, drawn at its own size so the font's hinting keeps it crisp.
    im = Image.new("L", (w, h), 0)
    ImageDraw.Draw(im).text((25, 9), TITLE, font=ImageFont.truetype(common.FONT_COND_BOLD, 8), fill=255,
                            anchor="ls")
    c.fill(np.asarray(im, dtype=np.float64) / 255.0, (52, 44, 40))
    rgb = np.clip(np.rint(c.rgb), 0, 255).astype(np.uint8)
    common.save_png(Image.fromarray(no_magenta(rgb), "RGB"), "etc/AppleFensterecke.png")
