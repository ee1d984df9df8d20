#!/usr/bin/python3
"""Renders the motifs of a series into medien/Reihe1/ and builds its
thumbnail sheet.

    /usr/bin/python3 tools/motifs/make.py 1              # all of series 1 + Motive1.png
    /usr/bin/python3 tools/motifs/make.py 1 rose biene   # only these (sheet too when all exist)
    /usr/bin/python3 tools/motifs/make.py 1 --preview /tmp/p   # also small PNGs and a report

Every motif has a fixed seed, so the same command writes the same files.
"""
import argparse
import importlib
import multiprocessing
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "medien", "Reihe1")
sys.path.insert(0, HERE)

from motifkit import output  # noqa: E402
from PIL import Image  # noqa: E402


def series_motifs(series):
    """[(module name, file name)] in the order of the positions 0..15."""
    return importlib.import_module("reihe%d" % series).MOTIFS


def render_one(job):
    series, name, file, preview = job
    mod = importlib.import_module("reihe%d.%s" % (series, name))
    t = time.time()
    img = mod.render(mod.SEED)
    path = os.path.join(OUT, file)
    size, q = output.save_motif(img, path)
    line = "%-22s %7d bytes  q%d  %.1fs" % (file, size, q, time.time() - t)
    if preview:
        dec = Image.open(path).convert("RGB")
        dec.resize((600, 450), Image.LANCZOS).save(os.path.join(preview, name + ".png"))
        import numpy as np
        rep = output.puzzle_report(np.asarray(dec))
        line += "  min_std %.1f flat %s closest %s" % (rep["min_std"], rep["flat_pieces"],
                                                       rep["closest_pair"])
    return line


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("series", type=int, choices=(1, 2))
    ap.add_argument("names", nargs="*")
    ap.add_argument("--preview", help="folder for 600 x 450 PNG previews and a report")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = ap.parse_args()
    motifs = series_motifs(args.series)
    names = [n for n, _ in motifs]
    todo = args.names or names
    for n in todo:
        if n not in names:
            sys.exit("unknown motif %r; series %d has %s" % (n, args.series, ", ".join(names)))
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    os.makedirs(OUT, exist_ok=True)
    jobs = [(args.series, n, dict(motifs)[n], args.preview) for n in todo]
    with multiprocessing.Pool(min(args.jobs, len(jobs))) as pool:
        for line in pool.imap(render_one, jobs):
            print(line, flush=True)
    files = [os.path.join(OUT, f) for _, f in motifs]
    if all(os.path.exists(f) for f in files):
        sheet = os.path.join(OUT, "Motive%d.png" % args.series)
        print("%-22s %7d bytes" % (os.path.basename(sheet), output.build_sheet(files, sheet)))
    else:
        print("sheet not built: not every motif of the series exists yet")


if __name__ == "__main__":
    main()
