#!/usr/bin/env python3
"""Renders every SVG of tools/assets/svg into the four resolution sets of resources/images.

A picture's design size is the width and height of its <svg> element (design units, the
Width_640px set). Each set gets it at its factor, rounded to whole pixels, so that a picture
measures the same in design units in every set once divided by that set's scale factor.

    render_images.py [NAME ...]    only the named pictures (file names without .svg)
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SVG_DIR = os.path.join(ROOT, "tools", "assets", "svg")
OUT_DIR = os.path.join(ROOT, "resources", "images")
BLEED = os.path.join(ROOT, "build-assets", "pngbleed")
SETS = (("Width_320px", 0.5), ("Width_640px", 1.0), ("Width_768px", 1.2), ("Width_1536px", 2.4))


def design_size(path):
    with open(path, encoding="utf-8") as f:
        head = f.read(4096)
    tag = re.search(r"<svg\b[^>]*>", head, re.S)
    if not tag:
        raise ValueError(f"{path}: no <svg> element")
    size = []
    for attr in ("width", "height"):
        m = re.search(r'\b%s="([0-9.]+)"' % attr, tag.group(0))
        if not m:
            raise ValueError(f"{path}: the <svg> element needs a plain {attr} in design units")
        size.append(float(m.group(1)))
    return size


def pixels(units, factor):
    # Round half up, never below one pixel.
    return max(1, int(units * factor + 0.5))


def render(job):
    # optipng stays lossless and keeps 8-bit RGBA (-nc -nb): every loader and texture path
    # then sees the same pixel format.
    svg, out, w, h = job
    subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png", "-o", out, svg],
                   check=True)
    subprocess.run([BLEED, out], check=True)
    if shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-nc", "-nb", "-strip", "all", out], check=True)
    return out


def main():
    subprocess.run([os.path.join(ROOT, "tools", "assets", "build-native.sh")], check=True)
    only = set(sys.argv[1:])
    sources = sorted(f for f in os.listdir(SVG_DIR) if f.endswith(".svg"))
    names = [f[:-4] for f in sources if not only or f[:-4] in only]
    missing = only - set(names)
    if missing:
        sys.exit("render_images: no SVG for " + ", ".join(sorted(missing)))
    jobs = []
    for name in names:
        svg = os.path.join(SVG_DIR, name + ".svg")
        w, h = design_size(svg)
        for folder, factor in SETS:
            os.makedirs(os.path.join(OUT_DIR, folder), exist_ok=True)
            jobs.append((svg, os.path.join(OUT_DIR, folder, name + ".png"),
                         pixels(w, factor), pixels(h, factor)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(render, jobs))
    print(f"  images: {len(names)} pictures x {len(SETS)} sets")
    if not only:
        known = {n + ".png" for n in names}
        for folder, _ in SETS:
            for f in sorted(os.listdir(os.path.join(OUT_DIR, folder))):
                if f.endswith(".png") and f not in known:
                    print(f"  warning: images/{folder}/{f} has no SVG source (left as it is)")


if __name__ == "__main__":
    main()
