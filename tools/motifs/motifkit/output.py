"""Writing motifs and thumbnail sheets, and checking them for the puzzle."""
import io
import os

import numpy as np
from PIL import Image

from .core import W, H, to_u8

MAX_BYTES = 450_000
THUMB_W, THUMB_H = 200, 150
BEVEL = 3  # pixels of the grey bevelled border of a thumbnail


def _no_magenta(a):
    # Pure magenta is the game's mask colour; nudge it so nothing turns transparent.
    hit = (a[..., 0] == 255) & (a[..., 1] == 0) & (a[..., 2] == 255)
    a[hit, 1] = 1
    return a


def encode_jpeg(img, max_bytes=MAX_BYTES, qualities=range(95, 79, -1)):
    """Baseline colour JPEG at the best quality that fits max_bytes.
    Returns (bytes, quality); raises when even the lowest quality is too big."""
    a = _no_magenta(to_u8(img))
    assert a.shape == (H, W, 3), a.shape
    im = Image.fromarray(a, "RGB")
    for q in qualities:
        buf = io.BytesIO()
        im.save(buf, "JPEG", quality=q, optimize=True, progressive=False, subsampling=2)
        data = buf.getvalue()
        if len(data) <= max_bytes:
            # Decoding can round back onto the mask colour: check and nudge.
            dec = np.asarray(Image.open(io.BytesIO(data)).convert("RGB"))
            if not ((dec[..., 0] == 255) & (dec[..., 1] == 0) & (dec[..., 2] == 255)).any():
                return data, q
    raise ValueError("motif too busy for %d bytes even at quality %d" % (max_bytes, q))


def save_motif(img, path):
    data, q = encode_jpeg(img)
    with open(path, "wb") as f:
        f.write(data)
    return len(data), q


def thumbnail(motif_rgb):
    """200 x 150 RGBA frame: the motif box-averaged by 6, a grey bevel,
    the four corner pixels transparent."""
    im = Image.fromarray(motif_rgb, "RGB")
    assert im.size == (W, H)
    t = np.asarray(im.reduce(W // THUMB_W), np.float32)
    out = np.empty((THUMB_H, THUMB_W, 4), np.float32)
    out[..., :3] = t
    out[..., 3] = 255
    # Rings from the outside in: dark outline, then light top-left and
    # dark bottom-right faces that fade toward the picture.
    light = (214.0, 196.0)
    dark = (96.0, 128.0)
    out[0, :, :3] = out[-1, :, :3] = 120
    out[:, 0, :3] = out[:, -1, :3] = 120
    for i in range(1, BEVEL):
        lo, hi = i, THUMB_W - 1 - i
        top, bot = i, THUMB_H - 1 - i
        out[top, lo:hi + 1, :3] = light[i - 1]
        out[top:bot + 1, lo, :3] = light[i - 1]
        out[bot, lo:hi + 1, :3] = dark[i - 1]
        out[top:bot + 1, hi, :3] = dark[i - 1]
        # Where the faces meet on the diagonal corners, mix the two greys.
        mid = (light[i - 1] + dark[i - 1]) / 2
        out[bot, lo, :3] = mid
        out[top, hi, :3] = mid
    for y, x in ((0, 0), (0, -1), (-1, 0), (-1, -1)):
        out[y, x] = 0
    return np.clip(out + 0.5, 0, 255).astype(np.uint8)


def build_sheet(motif_paths, out_path):
    """800 x 600 RGBA sheet of 16 thumbnails, four to a row, frame n from
    motif_paths[n]."""
    assert len(motif_paths) == 16
    sheet = np.zeros((4 * THUMB_H, 4 * THUMB_W, 4), np.uint8)
    for n, p in enumerate(motif_paths):
        a = np.asarray(Image.open(p).convert("RGB"))
        r, c = divmod(n, 4)
        sheet[r * THUMB_H:(r + 1) * THUMB_H, c * THUMB_W:(c + 1) * THUMB_W] = thumbnail(a)
    Image.fromarray(sheet, "RGBA").save(out_path, "PNG", optimize=True)
    return os.path.getsize(out_path)


def puzzle_report(img, cols=10, rows=10):
    """How well a 100-piece puzzle of the picture can be told apart:
    the least busy piece (std of its luminance, 0..255), the number of
    pieces under a busyness floor, and the closest pair of pieces by a
    colour-layout distance (mean abs difference of 4x4 colour means)."""
    a = img.astype(np.float32) if img.dtype == np.uint8 else to_u8(img).astype(np.float32)
    h, w = a.shape[:2]
    ph, pw = h // rows, w // cols
    lum = a @ np.array([0.299, 0.587, 0.114], np.float32)
    stds, sigs = [], []
    for r in range(rows):
        for c in range(cols):
            tile = a[r * ph:(r + 1) * ph, c * pw:(c + 1) * pw]
            stds.append(float(lum[r * ph:(r + 1) * ph, c * pw:(c + 1) * pw].std()))
            tile = tile[:ph // 4 * 4, :pw // 4 * 4]
            sigs.append(tile.reshape(4, ph // 4, 4, pw // 4, 3).mean(axis=(1, 3)).ravel())
    sigs = np.stack(sigs)
    dist = np.abs(sigs[:, None, :] - sigs[None, :, :]).mean(-1)
    np.fill_diagonal(dist, 1e9)
    i, j = np.unravel_index(np.argmin(dist), dist.shape)
    return {
        "min_std": min(stds),
        "flat_pieces": [i for i, s in enumerate(stds) if s < 8],
        "closest_pair": (int(i), int(j), float(dist[i, j])),
    }
