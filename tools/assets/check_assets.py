#!/usr/bin/env python3
"""Checks the generated resources: every .fnt parses and fits its pages, every font and
picture exists in all four resolution sets at the size its scale factor asks for, and every
sound is mono 44.1 kHz 16-bit. Prints one line per problem and exits 1 if there is any.
"""

import os
import re
import struct
import sys
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "resources")
SETS = (("Width_320px", 0.5), ("Width_640px", 1.0), ("Width_768px", 1.2), ("Width_1536px", 2.4))
REFERENCE = "Width_640px"
problems = []


def problem(text):
    problems.append(text)
    print("  problem: " + text)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", head[16:24])


def parse_fnt(path):
    """Returns (common, pages, chars, kernings) or raises ValueError naming the line."""
    common, pages, chars, kernings = None, {}, {}, []
    char_count = kerning_count = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words:
                continue
            tag = words[0]
            fields = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', line))
            try:
                if tag == "common":
                    common = {k: int(fields[k]) for k in ("lineHeight", "base", "scaleW", "scaleH", "pages")}
                elif tag == "page":
                    pages[int(fields["id"])] = fields["file"].strip('"')
                elif tag == "chars":
                    char_count = int(fields["count"])
                elif tag == "char":
                    c = {k: int(fields[k]) for k in ("id", "x", "y", "width", "height", "xoffset",
                                                      "yoffset", "xadvance", "page")}
                    if c["id"] in chars:
                        raise ValueError("character %d appears twice" % c["id"])
                    chars[c["id"]] = c
                elif tag == "kernings":
                    kerning_count = int(fields["count"])
                elif tag == "kerning":
                    kernings.append(tuple(int(fields[k]) for k in ("first", "second", "amount")))
                elif tag != "info":
                    raise ValueError("unknown line " + tag)
            except (KeyError, ValueError) as e:
                raise ValueError(f"line {number}: {e}") from None
    if common is None:
        raise ValueError("no common line")
    if char_count != len(chars):
        raise ValueError(f"chars count={char_count} but {len(chars)} char lines")
    if kerning_count is not None and kerning_count != len(kernings):
        raise ValueError(f"kernings count={kerning_count} but {len(kernings)} kerning lines")
    if sorted(pages) != list(range(common["pages"])):
        raise ValueError("page ids do not match pages=%d" % common["pages"])
    return common, pages, chars, kernings


def check_fonts():
    folder = os.path.join(RES, "fonts")
    names = sorted(f for f in os.listdir(os.path.join(folder, REFERENCE)) if f.endswith(".fnt"))
    if not names:
        problem("no .fnt files in fonts/" + REFERENCE)
    for name in names:
        parsed = {}
        for set_name, factor in SETS:
            path = os.path.join(folder, set_name, name)
            rel = os.path.relpath(path, RES)
            if not os.path.exists(path):
                problem(f"{rel} is missing")
                continue
            try:
                common, pages, chars, _ = parse_fnt(path)
            except ValueError as e:
                problem(f"{rel}: {e}")
                continue
            for page_id, file in pages.items():
                page_path = os.path.join(folder, set_name, file)
                if not os.path.exists(page_path):
                    problem(f"{rel}: page {page_id} file {file} is missing")
                    continue
                if png_size(page_path) != (common["scaleW"], common["scaleH"]):
                    problem(f"{rel}: page {file} is not {common['scaleW']}x{common['scaleH']}")
            for c in chars.values():
                inside = (c["x"] >= 0 and c["y"] >= 0 and c["x"] + c["width"] <= common["scaleW"]
                          and c["y"] + c["height"] <= common["scaleH"] and c["page"] in pages)
                if not inside:
                    problem(f"{rel}: glyph {c['id']} lies outside its page")
            parsed[set_name] = (factor, common, chars)
        if REFERENCE not in parsed:
            continue
        _, ref_common, ref_chars = parsed[REFERENCE]
        for set_name, (factor, common, chars) in parsed.items():
            rel = f"fonts/{set_name}/{name}"
            if set(chars) != set(ref_chars):
                problem(f"{rel}: character set differs from the {REFERENCE} one")
                continue
            if abs(common["lineHeight"] - ref_common["lineHeight"] * factor) > 0.5:
                problem(f"{rel}: lineHeight {common['lineHeight']} is not "
                        f"{ref_common['lineHeight']} x {factor}")
            # Advances, in design units, agree within rounding.
            worst = max(abs(chars[i]["xadvance"] / factor - ref_chars[i]["xadvance"]) for i in chars)
            if worst > 1.0 / factor + 1.0:
                problem(f"{rel}: advances differ from the {REFERENCE} ones by {worst:.1f} units")
        print(f"  ok: {name} (lineHeight {ref_common['lineHeight']}, {len(ref_chars)} characters)")


def check_images():
    folder = os.path.join(RES, "images")
    names = sorted(f for f in os.listdir(os.path.join(folder, REFERENCE)) if f.endswith(".png"))
    for name in names:
        w, h = png_size(os.path.join(folder, REFERENCE, name))
        for set_name, factor in SETS:
            path = os.path.join(folder, set_name, name)
            if not os.path.exists(path):
                problem(f"images/{set_name}/{name} is missing")
                continue
            sw, sh = png_size(path)
            if abs(sw - w * factor) > 1 or abs(sh - h * factor) > 1:
                problem(f"images/{set_name}/{name} is {sw}x{sh}, expected about "
                        f"{w * factor:g}x{h * factor:g}")
    print(f"  ok: {len(names)} pictures in every set")


def check_audio():
    folder = os.path.join(RES, "audio")
    total = 0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".wav"):
            continue
        path = os.path.join(folder, name)
        total += os.path.getsize(path)
        with wave.open(path) as w:
            if (w.getnchannels(), w.getframerate(), w.getsampwidth()) != (1, 44100, 2):
                problem(f"audio/{name} is not mono 44.1 kHz 16-bit")
    if total > 5 * 1024 * 1024:
        problem(f"audio totals {total / 1048576:.1f} MB, above 5 MB")
    print(f"  ok: audio, {total / 1048576:.1f} MB")


def main():
    check_fonts()
    check_images()
    check_audio()
    if problems:
        print(f"check_assets: {len(problems)} problem(s)")
        sys.exit(1)


if __name__ == "__main__":
    main()
