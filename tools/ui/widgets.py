"""Pictures of the controls: slider knob and track, progress bar, OK and Cancel."""
import numpy as np

from . import common, paint
from .paint import Canvas


def knob():
    """A light pearl knob; the slider tints it red by its state."""
    c = Canvas(28, 28, rgb=(200, 200, 200))
    xs, ys = common.grid(28, 28)
    c.fill(c.mask(paint.ellipse([0.5, 0.5, 27.5, 27.5])), (120, 110, 110))
    ball = c.mask(paint.ellipse([2, 2, 26, 26]))
    r = np.sqrt((xs - 11.0) ** 2 + (ys - 10.0) ** 2) / 16.0
    body = common.lerp_color((255, 255, 255), (168, 164, 164), np.clip(r, 0, 1))
    c.fill(ball, body)
    gloss = np.exp(-(((xs - 10.0) ** 2 + (ys - 8.5) ** 2) / 10.0))
    c.fill(ball * gloss, (255, 255, 255), 0.9)
    common.save_png(c.image(), "etc/HorizontalBarButton3.png")


def track():
    """A long gilded capsule with a dark groove for the knob to run in."""
    w, h = 432, 29
    c = Canvas(w, h, rgb=(200, 150, 70))
    c.fill(c.mask(paint.rrect([0, 0, w, h], 14.5)), (110, 60, 24))
    c.fill(c.mask(paint.rrect([1.5, 1.5, w - 1.5, h - 1.5], 13)), paint.vgrad(h, w, 1, h - 1, (255, 228, 150),
                                                                             (196, 126, 46)))
    groove = c.mask(paint.rrect([9, 9.5, w - 9, h - 9.5], 5))
    c.fill(paint.grow(groove, 1), (150, 90, 36))
    c.fill(groove, paint.vgrad(h, w, 9, h - 9, (54, 14, 12), (112, 30, 26)))
    inner = common.shift(groove, 0, 2) * groove
    c.fill(groove - inner, (30, 8, 8), 0.5)
    gloss = c.mask(paint.rrect([6, 2.5, w - 6, 8], 3))
    c.fill(gloss, (255, 255, 255), 0.35)
    common.save_png(c.image(), "etc/HorizontalBar.png")


def progress_bar():
    """A light grey frame with a recessed channel of 300 x 12 at (10, 6)."""
    w, h = 320, 24
    c = Canvas(w, h, rgb=(200, 200, 200))
    c.fill(c.mask(paint.rrect([0, 0, w, h], 8)), (120, 118, 116))
    c.fill(c.mask(paint.rrect([1, 1, w - 1, h - 1], 7)), paint.vgrad(h, w, 1, h - 1, (238, 236, 232), (178, 174, 170)))
    c.fill(c.mask(paint.rect([9, 5, 311, 19])), (150, 146, 142))
    c.fill(c.mask(paint.rect([10, 6, 310, 18])), paint.vgrad(h, w, 6, 18, (70, 70, 74), (112, 112, 116)))
    c.fill(c.mask(paint.rect([10, 6, 310, 8])), (40, 40, 44), 0.6)
    common.save_png(c.image(), "etc/ProgressBar.png")


def progress_stripe():
    """Fifty blue segments of 6 x 12 in one row."""
    w, h = 300, 12
    seg = np.zeros((h, 6, 3))
    ys = np.arange(h)[:, None] + 0.5
    seg[...] = common.lerp_color((150, 206, 255), (28, 86, 196), np.clip(ys / h, 0, 1) * np.ones((1, 6)))
    seg[:, 5] *= 0.7                      # a seam between segments
    seg[0, :] = seg[0, :] * 0.5 + 127     # a light top edge
    rgb = np.tile(seg, (1, 50, 1))
    a = np.ones((h, w))
    common.save_png(common.rgba_from(rgb, a), "etc/ProgressStripe.png")


def _oval_button(label, body_top, body_bottom, rim, text_rgb, text_shadow, size, rel):
    w, h = 160, 120
    c = Canvas(w, h, rgb=body_bottom)
    shadow = c.mask(paint.ellipse([4, 8, w - 3, h - 1]))
    c.fill(common.gaussian_blur(shadow, 2.0), (40, 10, 8), 0.45)
    c.fill(c.mask(paint.ellipse([2, 3, w - 2, h - 5])), rim)
    body = c.mask(paint.ellipse([6, 7, w - 6, h - 9]))
    xs, ys = common.grid(w, h)
    r = np.sqrt(((xs - 80) / 74) ** 2 + ((ys - 62) / 52) ** 2)
    c.fill(body, common.lerp_color(body_top, body_bottom, np.clip(0.35 * r + 0.65 * (ys - 10) / 100, 0, 1)))
    t = c.mask(paint.text((80, 60), label, common.FONT_BOLD, size))
    c.fill(np.clip(common.gaussian_blur(common.shift(t, 1, 2), 1.0), 0, 1), text_shadow, 0.7)
    c.fill(t, text_rgb)
    gloss = c.mask(paint.ellipse([22, 11, w - 22, 56]))
    fade = paint.vgrad(h, w, 11, 58, (1, 1, 1), (0, 0, 0))[..., 0]
    c.fill(gloss * fade, (255, 255, 255), 0.55)
    common.save_png(c.image(), rel)


def buttons():
    _oval_button("OK", (255, 226, 140), (214, 132, 40), (120, 62, 20), (140, 24, 22), (255, 240, 200), 44,
                 "etc/OKButton.png")
    _oval_button("Cancel", (226, 84, 64), (128, 20, 22), (70, 12, 12), (255, 244, 224), (50, 6, 6), 30,
                 "etc/CancelButton.png")
