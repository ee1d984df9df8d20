#!/usr/bin/python3
"""Checks the interface pictures, the font strip and the sounds in medien/.

Names, formats, sizes, frame layouts, the colours that masking would eat, the
glyph strip's metrics as the game's strip loader measures them, and the
sounds' channels, rates and lengths. Exits non-zero on any problem.
"""
import os
import struct
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ui import app_icon, check_font, common  # noqa: E402

# name: (format, width, height, mode, frame width, frame height)
PICTURES = {
    "etc/Background.jpg": ("JPEG", 800, 600, "RGB", None, None),
    "etc/Congratulationsbackground.png": ("PNG", 440, 140, "RGBA", None, None),
    "etc/MenuTable.png": ("PNG", 640, 268, "RGBA", None, None),
    "etc/bitmapfont.png": ("PNG", 3588, 95, "RGBA", 92, 95),
    "etc/MenuSymbols.png": ("PNG", 540, 552, "RGBA", 180, 184),
    "etc/MenuTitels.png": ("PNG", 540, 552, "RGBA", 180, 184),
    "etc/HorizontalBarButton3.png": ("PNG", 28, 28, "RGBA", None, None),
    "etc/HorizontalBar.png": ("PNG", 432, 29, "RGBA", None, None),
    "etc/ProgressBar.png": ("PNG", 320, 24, "RGBA", None, None),
    "etc/ProgressStripe.png": ("PNG", 300, 12, "RGBA", 6, 12),
    "etc/AppleFensterecke.png": ("PNG", 78, 11, "RGB", None, None),
    "etc/MiniScreen.jpg": ("JPEG", 412, 312, "RGB", None, None),
    "etc/MiniWindow.jpg": ("JPEG", 375, 282, "RGB", None, None),
    "etc/OKButton.png": ("PNG", 160, 120, "RGBA", 160, 120),
    "etc/CancelButton.png": ("PNG", 160, 120, "RGBA", 160, 120),
}
PICTURES.update({app_icon.rel(s): ("PNG", s, s, "RGBA", None, None) for s in app_icon.SIZES})
# name: (channels, seconds)
SOUNDS = {
    "Sounds/CongratulationsMusic.ogg": (2, 11.49),
    "Sounds/HelpMusic.ogg": (2, 18.01),
    "Sounds/CreditsClickSound.ogg": (1, 0.07),
    "Sounds/CreditsFallSound.ogg": (2, 5.29),
    "Sounds/IntroMusic.ogg": (1, 15.02),
    "Sounds/PuzzleVerbund.ogg": (1, 0.19),
    "Sounds/FlyIn.ogg": (1, 1.44),
}


def jpeg_is_baseline(data):
    """True when the first frame marker is SOF0 (baseline DCT)."""
    i = 2
    while i + 4 <= len(data):
        if data[i] != 0xFF:
            return False
        marker = data[i + 1]
        if marker in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
            return marker == 0xC0
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        i += 2 + length
    return False


def png_bit_depth(data):
    return data[24]


def ogg_info(data):
    """(channels, rate, samples) from the Vorbis identification header and the last granule."""
    if data[:4] != b"OggS":
        return None
    seg_count = data[26]
    body = 27 + seg_count
    ident = data[body:body + 30]
    if ident[1:7] != b"vorbis":
        return None
    channels = ident[11]
    rate = struct.unpack("<I", ident[12:16])[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack("<q", data[last + 6:last + 14])[0]
    return channels, rate, granule


def check_pictures(problems, report):
    for rel, (fmt, w, h, mode, fw, fh) in PICTURES.items():
        path = os.path.join(common.MEDIEN, rel)
        if not os.path.exists(path):
            problems.append(f"{rel}: missing")
            continue
        data = open(path, "rb").read()
        img = Image.open(path)
        if img.format != fmt or img.size != (w, h) or img.mode != mode:
            problems.append(f"{rel}: {img.format} {img.size} {img.mode}, wanted {fmt} {(w, h)} {mode}")
        if fmt == "JPEG" and not jpeg_is_baseline(data):
            problems.append(f"{rel}: not a baseline JPEG")
        if fmt == "PNG" and png_bit_depth(data) != 8:
            problems.append(f"{rel}: {png_bit_depth(data)} bits per channel")
        if fw and (w % fw or h % fh):
            problems.append(f"{rel}: {w} x {h} is not a whole number of {fw} x {fh} frames")
        px = np.asarray(img.convert("RGBA"))
        if mode == "RGB":
            magenta = np.all(px[..., :3] == (255, 0, 255), axis=-1).sum()
            if magenta:
                problems.append(f"{rel}: {magenta} pure magenta pixels")
        report.append(f"{rel}: {fmt} {w} x {h} {mode}, {len(data)} bytes")
    bg = np.asarray(Image.open(os.path.join(common.MEDIEN, "etc/Background.jpg")).convert("RGB"))
    black = np.all(bg == 0, axis=-1).sum()
    if black:
        problems.append(f"etc/Background.jpg: {black} pure black pixels")
    titles = np.asarray(Image.open(os.path.join(common.MEDIEN, "etc/MenuTitels.png")).convert("RGBA"))
    for k in range(9):
        fr = titles[(k // 3) * 184:(k // 3 + 1) * 184, (k % 3) * 180:(k % 3 + 1) * 180]
        if fr[40:, :, 3].any():
            problems.append(f"etc/MenuTitels.png: frame {k} has pixels below row 39")
        solid = fr[..., 3] == 255
        if not solid.any() or fr[solid][:, :3].min() < 250:
            problems.append(f"etc/MenuTitels.png: frame {k} has no white caption")


def check_sounds(problems, report):
    for rel, (channels, seconds) in SOUNDS.items():
        path = os.path.join(common.MEDIEN, rel)
        if not os.path.exists(path):
            problems.append(f"{rel}: missing")
            continue
        data = open(path, "rb").read()
        info = ogg_info(data)
        if info is None:
            problems.append(f"{rel}: not Ogg Vorbis")
            continue
        ch, rate, samples = info
        length = samples / rate
        if ch != channels or rate != 44100 or abs(length - seconds) > 0.02 * seconds:
            problems.append(f"{rel}: {ch} channels, {rate} Hz, {length:.4f} s; wanted {channels}, 44100, {seconds}")
        report.append(f"{rel}: {ch} ch, {rate} Hz, {samples} samples = {length:.4f} s, {len(data)} bytes")


def main():
    problems, report = [], []
    check_pictures(problems, report)
    check_sounds(problems, report)
    font_problems, rows = check_font.check(os.path.join(common.MEDIEN, "etc/bitmapfont.png"))
    problems += font_problems
    report.append("font strip advances: " + " ".join(f"{ch}={adv}" for ch, adv, *_ in rows))
    for line in report:
        print(line)
    for p in problems:
        print("PROBLEM:", p)
    print("ok" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
