#!/usr/bin/env python3
"""Writes the home screen's scenery into content/sprites/ui/:

- home_pattern.svg (1080 x 1920): faint white notes, sparkles and dots on
  transparency. It repeats sideways: nothing crosses its left or right edge,
  so the scrolling background (ScrollingBg) wraps round without a seam.
- skyline.svg (1620 x 1920): white, clear at the top and growing opaque toward
  a row of speaker stacks, stage lights and roofs at the bottom. The gradient
  background tints it, over the camera's colour, into a two-colour gradient.
  It is wider than the reference screen so that wider windows still see it
  whole; a 9:16 screen shows its middle 1080.

    python3 tools/art/scenery.py

The generated files are committed; the build never runs this script.
"""

import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from svgkit import Doc, circle, path, poly, rrect  # noqa: E402

OUT = os.path.normpath(os.path.join(HERE, "..", "..", "content", "sprites", "ui"))
W, H = 1080, 1920


def note(x, y, s, opacity):
    """An eighth note: head, stem and flag; (x, y) is the head's centre."""
    head = "M%.1f %.1f m-%.1f 0 a%.1f %.1f -20 1 0 %.1f 0 a%.1f %.1f -20 1 0 -%.1f 0" % (
        x, y, 0.55 * s, 0.55 * s, 0.4 * s, 1.1 * s, 0.55 * s, 0.4 * s, 1.1 * s)
    stem = rrect(x + 0.42 * s, y - 2.1 * s, 0.16 * s, 2.1 * s, 0.05 * s, fill="#ffffff", opacity=opacity)
    flag = path("M%.1f %.1f q%.1f %.1f %.1f %.1f q-%.1f -%.1f -%.1f -%.1f z" % (
        x + 0.58 * s, y - 2.1 * s, 0.7 * s, 0.5 * s, 0.45 * s, 1.3 * s, 0.1 * s, 0.55 * s, 0.45 * s, 0.75 * s),
        fill="#ffffff", opacity=opacity)
    return [path(head, fill="#ffffff", opacity=opacity), stem, flag]


def double_note(x, y, s, opacity):
    out = []
    for dx in (0, 1.4 * s):
        out.append(path("M%.1f %.1f m-%.1f 0 a%.1f %.1f -20 1 0 %.1f 0 a%.1f %.1f -20 1 0 -%.1f 0" % (
            x + dx, y, 0.55 * s, 0.55 * s, 0.4 * s, 1.1 * s, 0.55 * s, 0.4 * s, 1.1 * s), fill="#ffffff", opacity=opacity))
        out.append(rrect(x + dx + 0.42 * s, y - 2.1 * s, 0.16 * s, 2.1 * s, 0.05 * s, fill="#ffffff", opacity=opacity))
    out.append(poly([(x + 0.42 * s, y - 2.1 * s), (x + 1.98 * s, y - 2.1 * s), (x + 1.98 * s, y - 1.75 * s),
                     (x + 0.42 * s, y - 1.75 * s)], fill="#ffffff", opacity=opacity))
    return out


def sparkle(x, y, s, opacity):
    pts = []
    for i in range(8):
        a = math.pi / 4 * i
        r = s if i % 2 == 0 else 0.28 * s
        pts.append((x + r * math.sin(a), y - r * math.cos(a)))
    return [poly(pts, fill="#ffffff", opacity=opacity)]


def pattern():
    rng = random.Random(20261225)
    doc = Doc(W, H, "Faint notes on transparency; repeats sideways without a seam (nothing crosses the side edges).")
    placed = []
    kinds = [note, double_note, sparkle, sparkle]
    tries = 0
    while len(placed) < 46 and tries < 4000:
        tries += 1
        kind = kinds[rng.randrange(len(kinds))]
        s = rng.uniform(22, 46) if kind is not sparkle else rng.uniform(14, 30)
        reach = 2.6 * s  # the shape's extent from its anchor, generously
        x = rng.uniform(reach, W - reach)
        y = rng.uniform(reach, H - reach)
        if any(math.hypot(x - px, y - py) < pr + reach + 40 for px, py, pr in placed):
            continue
        placed.append((x, y, reach))
        doc.add(*kind(x, y, s, round(rng.uniform(0.10, 0.22), 3)))
    for _ in range(60):
        r = rng.uniform(3, 8)
        doc.add(circle(rng.uniform(r + 2, W - r - 2), rng.uniform(r, H - r), r, fill="#ffffff",
                       opacity=round(rng.uniform(0.08, 0.2), 3)))
    doc.write(os.path.join(OUT, "home_pattern.svg"))


def skyline():
    W = 1620
    doc = Doc(W, H, "White: clear at the top, opaque at the bottom, with a row of speaker stacks and roofs; tinted by the gradient background.")
    fade = doc.linear([(0, "#ffffff", 0.0), (0.5, "#ffffff", 0.35), (1, "#ffffff", 1.0)])
    doc.add(rrect(0, 0, W, H, 0, fill=fade))
    rng = random.Random(7)
    x = 0.0
    base = H
    while x < W:
        w = rng.uniform(70, 150)
        h = rng.uniform(170, 380)
        doc.add(rrect(x, base - h, min(w, W - x), h, 0, fill="#ffffff", opacity=0.55))
        x += w
    for cx in (420, 810, 1200):  # speaker stacks
        doc.add(rrect(cx - 90, base - 330, 180, 330, 14, fill="#ffffff", opacity=0.8))
        for cy, r in ((base - 250, 48), (base - 110, 62)):
            doc.add(circle(cx, cy, r, fill="#000000", opacity=0.18))
            doc.add(circle(cx, cy, r * 0.4, fill="#000000", opacity=0.12))
    for lx in (570, 1050):  # stage lights' beams
        doc.add(poly([(lx - 14, base - 520), (lx + 14, base - 520), (lx + 170, 380), (lx - 170, 380)],
                     fill="#ffffff", opacity=0.06))
    doc.write(os.path.join(OUT, "skyline.svg"))


if __name__ == "__main__":
    pattern()
    skyline()
