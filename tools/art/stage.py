"""Stage backdrops (1080 x 1920, portrait) and loudspeakers, one look per theme.

The upper part holds the show: lights, a backdrop and the stage floor the
performers stand on (front edge at FLOOR_FRONT). Below it the picture stays
calm, because the beat grid sits there.
"""

import math
import random

from palettes import PALETTE
from svgkit import Doc, circle, darken, ellipse, fmt, group, lighten, line_path, path, poly, rrect

W, H = 1080, 1920
HORIZON = 820        # back edge of the stage floor
FLOOR_FRONT = 1010   # front edge of the stage floor
LIP = 1056           # bottom of the stage's front face; calm area below


def _beams(doc, xs, colour, top=70, bottom=1000, spread=150, opacity=0.22):
    out = []
    for i, x in enumerate(xs):
        target = x + (1 if x < W / 2 else -1) * 90 * (1 - abs(x - W / 2) / (W / 2))
        grad = doc.linear([(0, colour, opacity), (1, colour, 0.0)])
        out.append(poly([(x - 18, top), (x + 18, top), (target + spread, bottom), (target - spread, bottom)],
                        fill=grad))
    return out


def _truss(doc, xs, body, lamp, y=40):
    out = [rrect(0, y - 18, W, 30, 0, fill=body),
           path(" ".join(line_path([(x, y - 18), (x + 40, y + 12)]) for x in range(0, W, 40)),
                stroke=darken(body, 0.35), stroke_width=4.0, fill="none")]
    for x in xs:
        out += [rrect(x - 30, y, 60, 44, 14, fill=darken(body, 0.25)),
                ellipse(x, y + 44, 24, 10, fill=lamp),
                doc.soft(x, y + 46, 70, 32, lamp, 0.4)]
    return out


def _calm(doc, top, bottom, pattern):
    g = doc.linear([(0, top), (1, bottom)])
    return [rrect(0, LIP, W, H - LIP, 0, fill=g), rrect(0, LIP, W, H - LIP, 0, fill=pattern)]


def _floor(doc, colour, edge, plank_line, lip_top, lip_bottom, bulbs=None, glow=None):
    floor = poly([(70, HORIZON), (W - 70, HORIZON), (W, FLOOR_FRONT), (0, FLOOR_FRONT)],
                 fill=doc.linear([(0, darken(colour, 0.12)), (1, colour)]))
    lines = []
    for i in range(1, 12):
        t = i / 12.0
        xb = 70 + (W - 140) * t
        xf = W * t
        lines.append(line_path([(xb, HORIZON), (xf, FLOOR_FRONT)]))
    out = [floor, path(" ".join(lines), stroke=plank_line, stroke_width=3.0, fill="none", opacity=0.5),
           doc.soft(W / 2, 930, 470, 90, "#ffffff", 0.16),
           rrect(0, FLOOR_FRONT - 12, W, 24, 0, fill=edge, opacity=0.3) if glow else None,
           rrect(0, FLOOR_FRONT - 6, W, 12, 0, fill=edge),
           rrect(0, FLOOR_FRONT + 6, W, LIP - FLOOR_FRONT - 6, 0,
                 fill=doc.linear([(0, lip_top), (1, lip_bottom)]))]
    if bulbs:
        for i in range(14):
            x = 40 + i * (W - 80) / 13.0
            out.append(circle(x, FLOOR_FRONT + 26, 9, fill=bulbs))
            out.append(doc.soft(x, FLOOR_FRONT + 26, 22, 22, bulbs, 0.5))
    out.append(rrect(0, LIP, W, 14, 0, fill=doc.linear([(0, "#000000", 0.3), (1, "#000000", 0.0)])))
    return out


# ----------------------------------------------------------------- pop


def _heart(cx, cy, s, **kw):
    d = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        fmt(cx), fmt(cy + s * 0.9),
        fmt(cx - s * 1.4), fmt(cy), fmt(cx - s * 0.6), fmt(cy - s * 1.0), fmt(cx), fmt(cy - s * 0.35),
        fmt(cx + s * 0.6), fmt(cy - s * 1.0), fmt(cx + s * 1.4), fmt(cy), fmt(cx), fmt(cy + s * 0.9)))
    return path(d, **kw)


def _star(cx, cy, r, **kw):
    p = [(cx + (r if i % 2 == 0 else r * 0.45) * math.cos(math.radians(i * 36 - 90)),
          cy + (r if i % 2 == 0 else r * 0.45) * math.sin(math.radians(i * 36 - 90))) for i in range(10)]
    return poly(p, **kw)


def _pop_background():
    pal = PALETTE["pop"]
    doc = Doc(W, H, "Pop stage: sunset sky, sunburst, curtains, spotlights and a warm stage floor.")
    sky = doc.linear([(0, "#ff6fae"), (0.55, "#ff9e80"), (1, "#ffcf70")])
    doc.add(rrect(0, 0, W, FLOOR_FRONT, 0, fill=sky))
    rays = []
    for i in range(24):
        a0, a1 = math.radians(i * 15), math.radians(i * 15 + 7.5)
        if i % 2 == 0:
            rays.append(poly([(540, 760), (540 + 1600 * math.cos(a0), 760 + 1600 * math.sin(a0)),
                              (540 + 1600 * math.cos(a1), 760 + 1600 * math.sin(a1))]))
    doc.add(group(rays, fill="#ffffff", fill_opacity=0.09))
    doc.add(circle(540, 700, 300, fill=doc.radial([(0, "#fff3b0", 0.9), (0.6, "#ffe066", 0.45), (1, "#ffe066", 0.0)])))
    rnd = random.Random(7)
    deco = []
    for i in range(34):
        x, y = rnd.uniform(40, W - 40), rnd.uniform(150, 780)
        kind = i % 3
        colour = ["#ffffff", "#ffe066", "#ff3e86"][i % 3]
        if kind == 0:
            deco.append(_heart(x, y, rnd.uniform(10, 18), fill=colour, opacity=0.35))
        elif kind == 1:
            deco.append(_star(x, y, rnd.uniform(10, 16), fill=colour, opacity=0.45))
        else:
            deco.append(circle(x, y, rnd.uniform(4, 8), fill=colour, opacity=0.4))
    doc.add(*deco)
    doc.add(*_beams(doc, [200, 420, 660, 880], "#fffbe0", opacity=0.3))
    # curtains at both sides and a scalloped valance
    for side in (0, 1):
        x0 = 0 if side == 0 else W
        s = 1 if side == 0 else -1
        folds = []
        for k in range(4):
            xa = x0 + s * k * 34
            folds.append(path("M%s 0 L%s 0 Q%s 560 %s 1000 L%s 1000 Q%s 540 %s 0 Z" % (
                fmt(xa), fmt(xa + s * 44), fmt(xa + s * 60), fmt(xa + s * 16), fmt(xa - s * 8),
                fmt(xa + s * 24), fmt(xa)), fill="#d8306e" if k % 2 == 0 else "#b8265c"))
        doc.add(group(folds))
    val = "M0 150 " + " ".join("Q%s 215 %s 150" % (fmt(x + 45), fmt(x + 90)) for x in range(0, W, 90)) + \
          " L%s 0 L0 0 Z" % fmt(W)
    doc.add(path(val, fill="#c52a64"), path(val, fill="#000000", opacity=0.15, transform="translate(0 10)"))
    doc.add(path(" ".join("M%s 150 Q%s 215 %s 150" % (fmt(x), fmt(x + 45), fmt(x + 90)) for x in range(0, W, 90)),
                 fill="none", stroke="#ffe066", stroke_width=6.0))
    doc.add(*_truss(doc, [200, 420, 660, 880], "#7a1f4f", "#fff3b0", y=40))
    doc.add(*_floor(doc, "#ffb48f", "#ffe066", "#d9785f", "#d8306e", "#a8225a", bulbs="#fff3b0"))
    dots = doc.pattern(60, 60, [circle(15, 15, 5, fill="#ffffff", opacity=0.05),
                                circle(45, 45, 5, fill="#ffffff", opacity=0.05)])
    doc.add(*_calm(doc, "#8f2d63", pal["deep"], dots))
    return doc


# ----------------------------------------------------------------- hip-hop


def _hiphop_background():
    pal = PALETTE["hiphop"]
    doc = Doc(W, H, "Hip-hop stage: night skyline, moon, string lights and gold spotlights.")
    sky = doc.linear([(0, "#180a30"), (0.6, "#3a1a6a"), (1, "#6a2f8f")])
    doc.add(rrect(0, 0, W, FLOOR_FRONT, 0, fill=sky))
    rnd = random.Random(11)
    doc.add(group([circle(rnd.uniform(0, W), rnd.uniform(120, 560), rnd.uniform(1.5, 3.5)) for _ in range(70)],
                  fill="#fdf2d8", fill_opacity=0.6))
    doc.add(doc.soft(840, 300, 190, 190, "#ffd24a", 0.35, 0.4),
            circle(840, 300, 92, fill="#ffd24a"), circle(870, 280, 80, fill="#ffe38a", opacity=0.55))
    # two rows of buildings, far (light) and near (dark), with lit windows
    for row, (base_y, colour, win, count) in enumerate([(560, "#4b2580", "#14b0a0", 9), (640, "#2a1450", "#ffd24a", 7)]):
        x = -20.0
        blocks = []
        windows = []
        while x < W:
            w = rnd.uniform(90, 170)
            h = rnd.uniform(120, 300) + row * 20
            top = base_y - h + row * 60
            blocks.append(rrect(x, top, w, HORIZON - top, 6))
            if rnd.random() < 0.4:
                blocks.append(rrect(x + w * 0.4, top - 40, 8, 40, 2))
            for wy in range(int(top) + 24, HORIZON - 40, 38):
                for wx in range(int(x) + 16, int(x + w) - 24, 30):
                    if rnd.random() < 0.35:
                        windows.append(rrect(wx, wy, 14, 18, 3))
            x += w + rnd.uniform(-10, 20)
        doc.add(group(blocks, fill=colour), group(windows, fill=win, fill_opacity=0.55 if row == 0 else 0.8))
    # string lights across the top
    for k, (y0, sag) in enumerate([(120, 90), (60, 120)]):
        pts = [(x, y0 + sag * math.sin(math.pi * x / W)) for x in range(0, W + 1, 20)]
        doc.add(path(line_path(pts), fill="none", stroke="#120822", stroke_width=4.0))
        for i in range(0, len(pts), 3):
            x, y = pts[i]
            c = ["#ffd24a", "#14b0a0", "#ff7ad1"][(i // 3 + k) % 3]
            doc.add(doc.soft(x, y + 12, 26, 26, c, 0.45), circle(x, y + 12, 10, fill=c))
    doc.add(*_beams(doc, [240, 540, 840], "#ffd24a", top=0, opacity=0.22, spread=170))
    doc.add(*_floor(doc, "#4a2582", "#14b0a0", "#2a1450", "#2a1450", "#1a0b33", bulbs="#ffd24a",
                    glow=True))
    stripes = doc.pattern(80, 80, [path("M0 80 L80 0", stroke="#ffffff", stroke_width=10.0, opacity=0.03)])
    doc.add(*_calm(doc, "#2a1450", pal["deep"], stripes))
    return doc


# ----------------------------------------------------------------- electro


def _electro_background():
    pal = PALETTE["electro"]
    doc = Doc(W, H, "Electro stage: neon sun, lasers and a glowing grid floor.")
    sky = doc.linear([(0, "#05071c"), (0.65, "#131a50"), (1, "#2a1466")])
    doc.add(rrect(0, 0, W, FLOOR_FRONT, 0, fill=sky))
    rnd = random.Random(5)
    doc.add(group([circle(rnd.uniform(0, W), rnd.uniform(80, 600), rnd.uniform(1.2, 3.0)) for _ in range(90)],
                  fill="#bff7ff", fill_opacity=0.55))
    sun = doc.linear([(0, "#ff2ed1"), (1, "#7a3cff")])
    doc.add(doc.soft(540, 640, 400, 400, "#ff2ed1", 0.35, 0.6))
    sun_clip = doc.clip(circle(540, 640, 260))
    bands = [rrect(0, 380, W, 440, 0, fill=sun)]
    for i in range(7):
        y = 600 + i * 30
        bands.append(rrect(0, y, W, 6 + i * 2.2, 0, fill="#131a50"))
    doc.add(group(bands, clip_path=sun_clip))
    # equaliser towers on the horizon
    eq = []
    for i in range(27):
        x = i * 40 + 4
        h = 40 + 120 * abs(math.sin(i * 1.7)) * (0.5 + 0.5 * abs(math.cos(i * 0.45)))
        eq.append(rrect(x, HORIZON - h, 30, h, 4))
    doc.add(group(eq, fill="#1fe5ff", fill_opacity=0.16))
    # lasers from the corners
    lasers = []
    for (x0, colour) in ((0, "#1fe5ff"), (W, "#ff2ed1")):
        for k in range(4):
            x1 = 120 + k * 260 if x0 == 0 else W - 120 - k * 260
            lasers.append(path(line_path([(x0, 90), (x1, HORIZON)]), stroke=colour, stroke_width=16.0, opacity=0.12))
            lasers.append(path(line_path([(x0, 90), (x1, HORIZON)]), stroke=colour, stroke_width=5.0, opacity=0.6))
    doc.add(*lasers)
    doc.add(*_truss(doc, [180, 400, 680, 900], "#1b2460", "#bff7ff", y=40))
    # grid floor in perspective
    floor = poly([(0, HORIZON), (W, HORIZON), (W, FLOOR_FRONT), (0, FLOOR_FRONT)],
                 fill=doc.linear([(0, "#1a0f4a"), (1, "#0c1030")]))
    lines = []
    for i in range(-10, 21):
        xb = 540 + (i - 5) * 40
        xf = 540 + (i - 5) * 150
        lines.append(line_path([(xb, HORIZON), (xf, FLOOR_FRONT)]))
    for k in range(1, 8):
        t = (k / 8.0) ** 1.7
        y = HORIZON + (FLOOR_FRONT - HORIZON) * t
        lines.append(line_path([(0, y), (W, y)]))
    grid_clip = doc.clip(rrect(0, HORIZON, W, FLOOR_FRONT - HORIZON, 0))
    doc.add(floor, group([path(" ".join(lines), fill="none", stroke="#1fe5ff", stroke_width=9.0, opacity=0.15),
                          path(" ".join(lines), fill="none", stroke="#1fe5ff", stroke_width=3.0, opacity=0.7)],
                         clip_path=grid_clip))
    doc.add(rrect(0, HORIZON - 10, W, 20, 0, fill=doc.linear([(0, "#ff2ed1", 0.0), (0.5, "#ff2ed1", 0.5),
                                                               (1, "#ff2ed1", 0.0)])),
            rrect(0, HORIZON - 3, W, 6, 0, fill="#ff2ed1"))
    doc.add(doc.soft(W / 2, 930, 470, 90, "#1fe5ff", 0.16))
    doc.add(rrect(0, FLOOR_FRONT - 16, W, 32, 0, fill=doc.linear([(0, "#1fe5ff", 0.0), (0.5, "#1fe5ff", 0.5),
                                                                   (1, "#1fe5ff", 0.0)])),
            rrect(0, FLOOR_FRONT - 5, W, 10, 0, fill="#1fe5ff"),
            rrect(0, FLOOR_FRONT + 5, W, LIP - FLOOR_FRONT - 5, 0,
                  fill=doc.linear([(0, "#141a4a"), (1, "#0a0d28")])))
    for i in range(18):
        x = 30 + i * (W - 60) / 17.0
        doc.add(rrect(x - 14, FLOOR_FRONT + 20, 28, 8, 4, fill="#ff2ed1" if i % 2 else "#1fe5ff", opacity=0.9))
    doc.add(rrect(0, LIP, W, 14, 0, fill=doc.linear([(0, "#000000", 0.35), (1, "#000000", 0.0)])))
    dots = doc.pattern(54, 54, [circle(27, 27, 3, fill="#1fe5ff", opacity=0.07)])
    doc.add(*_calm(doc, "#0e1338", pal["deep"], dots))
    return doc


def background(theme):
    return {"pop": _pop_background, "hiphop": _hiphop_background, "electro": _electro_background}[theme]()


# ----------------------------------------------------------------- loudspeaker

SPEAKER = {
    #          cabinet,   edge,      cone,      ring,      cap,       glow
    "pop": ("#ff5e9a", "#c52a64", "#5c1640", "#ffe066", "#ffb624", None),
    "hiphop": ("#3a1d66", "#241040", "#170a2c", "#e3a21f", "#14b0a0", None),
    "electro": ("#141a4a", "#070a20", "#05071a", "#1fe5ff", "#ff2ed1", "#1fe5ff"),
}


def _driver(doc, cx, cy, r, cone, ring, cap, glow):
    out = [circle(cx, cy, r + 8, fill=darken(cone, 0.3)),
           circle(cx, cy, r, fill=ring, filter=doc.glow(4) if glow else None),
           circle(cx, cy, r * 0.86, fill=doc.radial([(0, lighten(cone, 0.25)), (1, cone)])),
           circle(cx, cy, r * 0.55, fill="none", stroke=lighten(cone, 0.18), stroke_width=float(max(2, r * 0.05))),
           circle(cx, cy, r * 0.3, fill=cap),
           ellipse(cx - r * 0.1, cy - r * 0.12, r * 0.12, r * 0.08, fill="#ffffff", opacity=0.45)]
    for i in range(4):
        a = math.radians(45 + i * 90)
        out.append(circle(cx + (r + 4) * math.cos(a), cy + (r + 4) * math.sin(a), 3.5, fill=ring))
    return out


def loudspeaker(theme):
    cab, edge, cone, ring, cap, glow = SPEAKER[theme]
    doc = Doc(200, 300, "Loudspeaker of the %s stage." % theme)
    doc.add(ellipse(100, 288, 86, 9, fill="#000000", opacity=0.3, filter=doc.blur(4)))
    doc.add(rrect(30, 272, 30, 16, 5, fill=edge), rrect(140, 272, 30, 16, 5, fill=edge))
    doc.add(rrect(12, 14, 176, 266, 26, fill=edge))
    doc.add(rrect(12, 8, 176, 262, 26, fill=doc.linear([(0, lighten(cab, 0.12)), (1, cab)])))
    if glow:
        doc.add(rrect(18, 14, 164, 250, 21, fill="none", stroke=glow, stroke_width=3.0, filter=doc.glow(4)))
    doc.add(rrect(22, 18, 156, 242, 18, fill="#000000", opacity=0.12))
    doc.add(*_driver(doc, 100, 72, 30, cone, ring, cap, glow))
    doc.add(*_driver(doc, 100, 182, 62, cone, ring, cap, glow))
    doc.add(rrect(24, 14, 152, 8, 4, fill="#ffffff", opacity=0.25))
    return doc
