"""Tile glyphs: one small picture per loop, drawn in a 100 x 100 box.

Every glyph takes a palette p with
    ink    - the main fill (white on bright tiles, neon on dark ones)
    shade  - a second fill, between ink and the tile colour
    detail - lines and holes drawn over ink
    accent - a small highlight in the theme's accent colour
and returns a list of SVG elements.
"""

import math

from svgkit import circle, ellipse, fmt, group, line_path, path, poly, rrect


def _stroke(p, key, w):
    return dict(fill="none", stroke=p[key], stroke_width=float(w), stroke_linecap="round",
                stroke_linejoin="round")


# ---------------------------------------------------------------- drums


def kick(p):
    out = [ellipse(50, 88, 30, 5, fill=p["detail"], opacity=0.35),
           rrect(24, 76, 8, 14, 3, fill=p["detail"]), rrect(68, 76, 8, 14, 3, fill=p["detail"]),
           circle(50, 50, 38, fill=p["ink"]), circle(50, 50, 29, fill=p["shade"])]
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        out.append(circle(50 + 33.5 * math.cos(a), 50 + 33.5 * math.sin(a), 3.2, fill=p["detail"]))
    out.append(circle(50, 50, 12, fill=p["accent"]))
    out.append(circle(50, 50, 5, fill=p["ink"]))
    return out


def boom(p):
    out = []
    for i in range(8):
        a = math.radians(i * 45)
        out.append(path(line_path([(50 + 40 * math.cos(a), 52 + 40 * math.sin(a)),
                                   (50 + 48 * math.cos(a), 52 + 48 * math.sin(a))]), **_stroke(p, "accent", 6)))
    out += [circle(50, 52, 33, fill=p["ink"]), circle(50, 52, 24, fill=p["shade"]),
            circle(50, 52, 9, fill=p["detail"])]
    for i in range(6):
        a = math.radians(i * 60 + 30)
        out.append(circle(50 + 28.5 * math.cos(a), 52 + 28.5 * math.sin(a), 2.8, fill=p["detail"]))
    return out


def kit(p):
    out = [  # cymbal on a stand at the right, snare at the left, kick in front
        path(line_path([(80, 30), (80, 90)]), **_stroke(p, "detail", 3.5)),
        ellipse(80, 28, 19, 5, fill=p["accent"], transform="rotate(10 80 28)"),
        rrect(6, 40, 34, 20, 5, fill=p["ink"]),
        ellipse(23, 40, 17, 5, fill=p["shade"]),
        path(line_path([(13, 46), (13, 58)]) + " " + line_path([(23, 47), (23, 59)]) + " " +
             line_path([(33, 46), (33, 58)]), **_stroke(p, "detail", 2.5)),
        circle(50, 62, 28, fill=p["ink"]), circle(50, 62, 21, fill=p["shade"]),
        circle(50, 62, 8, fill=p["accent"]),
    ]
    for i in range(6):
        a = math.radians(i * 60)
        out.append(circle(50 + 24.5 * math.cos(a), 62 + 24.5 * math.sin(a), 2.6, fill=p["detail"]))
    return out


def snare(p):
    return [
        # crossed sticks behind
        path(line_path([(18, 14), (60, 46)]), **_stroke(p, "accent", 6)),
        path(line_path([(82, 14), (40, 46)]), **_stroke(p, "accent", 6)),
        circle(18, 14, 5, fill=p["accent"]), circle(82, 14, 5, fill=p["accent"]),
        rrect(14, 46, 72, 38, 8, fill=p["ink"]),
        path(line_path([(14, 58), (30, 76), (42, 58), (58, 76), (70, 58), (86, 76)]), **_stroke(p, "detail", 3)),
        ellipse(50, 46, 36, 9, fill=p["shade"]),
        ellipse(50, 46, 36, 9, fill="none", stroke=p["ink"], stroke_width=4.0),
        rrect(14, 80, 72, 6, 3, fill=p["detail"]),
    ]


def hats(p):
    return [
        path(line_path([(50, 30), (50, 84)]), **_stroke(p, "detail", 4)),
        path(line_path([(50, 84), (32, 92)]) + " " + line_path([(50, 84), (68, 92)]) + " " +
             line_path([(50, 84), (50, 94)]), **_stroke(p, "detail", 4)),
        path("M10 38 Q50 22 90 38 Q50 44 10 38 Z", fill=p["ink"]),
        path("M10 46 Q50 60 90 46 Q50 40 10 46 Z", fill=p["shade"]),
        ellipse(50, 29, 8, 4, fill=p["accent"]),
        path("M26 34 Q50 28 74 34", **_stroke(p, "accent", 2.5)),
    ]


def _mitten(p, cx, cy, angle, flip):
    s = -1 if flip else 1
    parts = [rrect(-4, -6, 11, 26, 5.5, fill=p["ink"], transform="translate(%s 2) rotate(%s)" % (
        fmt(s * 12), fmt(s * -38)))]
    for i, (h, dx) in enumerate([(22, -10.5), (27, -3.5), (26, 3.5), (21, 10.5)]):
        x = dx * s - 3.4
        parts.append(rrect(x, -6 - h, 6.8, h + 10, 3.4, fill=p["ink"]))
    parts.append(rrect(-14, -10, 28, 32, 11, fill=p["ink"]))
    parts.append(rrect(-13, 18, 26, 12, 4, fill=p["shade"]))
    return group(parts, transform="translate(%s %s) rotate(%s)" % (fmt(cx), fmt(cy), fmt(angle)))


def claps(p):
    out = []
    for a in (-60, -30, 0, 30, 60):
        r = math.radians(a - 90)
        out.append(path(line_path([(50 + 30 * math.cos(r), 36 + 30 * math.sin(r)),
                                   (50 + 42 * math.cos(r), 36 + 42 * math.sin(r))]), **_stroke(p, "accent", 5)))
    out.append(_mitten(p, 38, 62, 16, False))
    out.append(_mitten(p, 62, 62, -16, True))
    return out


def snaps(p):
    out = [_mitten(p, 46, 62, 8, False)]
    for i, (a, ln) in enumerate([(-40, 12), (-10, 16), (20, 12)]):
        r = math.radians(a - 60)
        out.append(path(line_path([(68 + 10 * math.cos(r), 34 + 10 * math.sin(r)),
                                   (68 + (10 + ln) * math.cos(r), 34 + (10 + ln) * math.sin(r))]),
                        **_stroke(p, "accent", 5)))
    out.append(circle(70, 40, 5, fill=p["accent"]))
    return out


def shaker(p):
    egg = group([
        ellipse(0, 0, 22, 32, fill=p["ink"]),
        path("M-21 -6 Q0 2 21 -6 L21 6 Q0 14 -21 6 Z", fill=p["accent"]),
        ellipse(-8, -16, 5, 8, fill="#ffffff", opacity=0.5),
    ], transform="translate(50 52) rotate(28)")
    return [egg,
            path("M12 30 Q4 44 10 58", **_stroke(p, "shade", 5)),
            path("M4 22 Q-6 44 2 66", **_stroke(p, "shade", 4)),
            path("M88 46 Q96 60 90 74", **_stroke(p, "shade", 5)),
            path("M96 38 Q106 60 98 82", **_stroke(p, "shade", 4))]


def bongos(p):
    return [
        rrect(42, 50, 16, 12, 3, fill=p["detail"]),
        path("M8 40 L40 40 L34 86 L14 86 Z", fill=p["ink"]),
        ellipse(24, 40, 16, 5, fill=p["shade"]),
        path("M56 48 L92 48 L85 90 L63 90 Z", fill=p["ink"]),
        ellipse(74, 48, 18, 5.5, fill=p["shade"]),
        path(line_path([(11, 56), (37, 56)]) + " " + line_path([(59, 64), (89, 64)]), **_stroke(p, "accent", 4)),
        path(line_path([(16, 22), (22, 30)]) + " " + line_path([(70, 26), (74, 36)]) + " " +
             line_path([(84, 24), (80, 34)]), **_stroke(p, "accent", 4)),
    ]


def ride(p):
    return [
        path(line_path([(50, 40), (50, 92)]), **_stroke(p, "detail", 4)),
        path(line_path([(50, 92), (32, 96)]) + " " + line_path([(50, 92), (68, 96)]), **_stroke(p, "detail", 4)),
        ellipse(50, 38, 44, 13, fill=p["ink"], transform="rotate(-10 50 38)"),
        ellipse(50, 38, 28, 7, fill=p["shade"], transform="rotate(-10 50 38)"),
        ellipse(50, 37, 8, 4, fill=p["accent"], transform="rotate(-10 50 37)"),
        path(line_path([(82, 8), (62, 30)]), **_stroke(p, "accent", 5)),
        circle(62, 30, 4.5, fill=p["accent"]),
    ]


# ---------------------------------------------------------------- bass


def bass_clef(p):
    return [
        path("M30 36 C30 14 70 12 72 38 C74 62 52 80 24 90", **_stroke(p, "ink", 10)),
        circle(31, 37, 10, fill=p["ink"]),
        circle(84, 28, 6, fill=p["accent"]), circle(84, 50, 6, fill=p["accent"]),
    ]


def sine(p):
    wave = [(x, 50 - 30 * math.sin((x - 8) / 84.0 * 2 * math.pi)) for x in range(8, 93, 3)]
    echo = [(x, 80 - 8 * math.sin((x - 8) / 42.0 * 2 * math.pi)) for x in range(8, 93, 3)]
    return [path(line_path([(6, 50), (94, 50)]), **_stroke(p, "shade", 3)),
            path(line_path(echo), **_stroke(p, "accent", 4.5)),
            path(line_path(wave), **_stroke(p, "ink", 9))]


def saw(p):
    def teeth(y, h):
        return [(8, y), (30, y - h), (30, y), (52, y - h), (52, y), (74, y - h), (74, y), (92, y - h * 0.82)]
    return [path(line_path(teeth(72, 36)), **_stroke(p, "accent", 6)),
            path(line_path([(x + 3, y - 10) for x, y in teeth(72, 36)]), **_stroke(p, "ink", 8))]


def woofer(p):
    out = [rrect(10, 10, 80, 80, 18, fill=p["detail"], opacity=0.5),
           circle(50, 50, 37, fill=p["ink"]), circle(50, 50, 29, fill=p["shade"]),
           circle(50, 50, 18, fill=p["detail"]), circle(50, 50, 8, fill=p["accent"])]
    for x, y in ((17, 17), (83, 17), (17, 83), (83, 83)):
        out.append(circle(x, y, 3.5, fill=p["ink"]))
    return out


def bass_guitar(p):
    body = group([
        circle(-12, 16, 25, fill=p["ink"]), circle(10, 6, 19, fill=p["ink"]),
        circle(0, 28, 20, fill=p["ink"]),
        rrect(-16, 2, 18, 7, 3, fill=p["detail"]), rrect(-8, 16, 18, 7, 3, fill=p["detail"]),
        rrect(-2, 30, 16, 5, 2.5, fill=p["accent"]),
    ])
    neck = group([
        rrect(-4.5, -58, 9, 66, 3, fill=p["shade"], transform="rotate(40)"),
        rrect(-8, -76, 16, 20, 5, fill=p["accent"], transform="rotate(40)"),
    ])
    return [group([neck, body], transform="translate(48 50) scale(0.92)")]


# ---------------------------------------------------------------- chords


def piano(p, x=10, y=22, w=80, h=62, keys=5, shade_top=False):
    out = [rrect(x, y, w, h, 10, fill=p["ink"])]
    kw = w / keys
    for i in range(1, keys):
        out.append(path(line_path([(x + i * kw, y + h * 0.45), (x + i * kw, y + h - 4)]),
                        **_stroke(p, "detail", 2.5)))
    for i in (1, 2, 4):
        if i < keys:
            out.append(rrect(x + i * kw - kw * 0.3, y - 1, kw * 0.6, h * 0.58, 3, fill=p["detail"]))
    if shade_top:
        out.insert(1, rrect(x, y, w, 10, 5, fill=p["shade"]))
    return out


def keys(p):
    return piano(p)


def rhodes(p):
    return [rrect(6, 16, 88, 30, 9, fill=p["shade"]),
            circle(20, 30, 6, fill=p["accent"]), circle(36, 30, 6, fill=p["accent"]),
            rrect(52, 26, 32, 8, 4, fill=p["ink"]),
            ] + piano(p, 6, 42, 88, 44, 6) + [
            path(line_path([(20, 86), (14, 98)]) + " " + line_path([(80, 86), (86, 98)]), **_stroke(p, "detail", 5))]


def cloud(p):
    blob = [circle(30, 56, 18), circle(50, 44, 24), circle(72, 54, 18), rrect(14, 54, 74, 22, 11)]
    out = [e.replace("/>", ' fill="%s"/>' % p["ink"]) for e in blob]
    wave = [(x, 62 - 6 * math.sin((x - 22) / 28.0 * 2 * math.pi)) for x in range(22, 81, 2)]
    out.append(path(line_path(wave), **_stroke(p, "detail", 4)))
    out.append(path(line_path([(24, 90), (76, 90)]), **_stroke(p, "accent", 5)))
    out.append(path(line_path([(36, 98), (64, 98)]), **_stroke(p, "accent", 4)))
    return out


def supersaw(p):
    def teeth(y, h):
        return [(8, y), (31, y - h), (31, y), (54, y - h), (54, y), (77, y - h), (77, y), (92, y - h * 0.65)]
    return [path(line_path(teeth(88, 22)), **_stroke(p, "detail", 5)),
            path(line_path(teeth(66, 22)), **_stroke(p, "accent", 6)),
            path(line_path(teeth(44, 22)), **_stroke(p, "ink", 7))]


def stabs(p):
    return piano(p, 8, 40, 72, 52, 4) + [
        poly([(64, 4), (92, 4), (78, 24), (94, 24), (58, 62), (68, 34), (54, 34)], fill=p["accent"])]


def guitar(p):
    g = group([
        rrect(-5, -84, 10, 60, 3, fill=p["shade"]),
        rrect(-8, -98, 16, 18, 5, fill=p["accent"]),
        circle(0, 12, 24, fill=p["ink"]), circle(0, -14, 18, fill=p["ink"]),
        rrect(-14, -10, 28, 12, 6, fill=p["ink"]),
        circle(0, -4, 7, fill=p["detail"]),
        rrect(-10, 18, 20, 5, 2, fill=p["detail"]),
    ], transform="translate(52 64) rotate(35) scale(0.9)")
    return [g]


# ---------------------------------------------------------------- melody


def _note_head(cx, cy, fill):
    return ellipse(cx, cy, 11, 8, fill=fill, transform="rotate(-22 %s %s)" % (fmt(cx), fmt(cy)))


def two_notes(p):
    return [path("M30 76 L30 24 L80 14 L80 66", **_stroke(p, "ink", 7)),
            path("M30 24 L80 14 L80 28 L30 38 Z", fill=p["ink"]),
            _note_head(21, 78, p["ink"]), _note_head(71, 68, p["ink"]),
            circle(16, 18, 5, fill=p["accent"]), circle(90, 84, 4, fill=p["accent"])]


def note(p):
    star = poly([(50 + (14 if i % 2 == 0 else 5.5) * math.cos(math.radians(i * 45 - 90)),
                  0 + (14 if i % 2 == 0 else 5.5) * math.sin(math.radians(i * 45 - 90))) for i in range(8)],
                fill=p["accent"], transform="translate(30 26)")
    return [path("M48 78 L48 14", **_stroke(p, "ink", 8)),
            path("M48 14 C56 30 76 30 72 52", **_stroke(p, "ink", 8)),
            _note_head(37, 78, p["ink"]), star]


def arp(p):
    out = []
    for i in range(4):
        h = 18 + i * 16
        x = 10 + i * 21
        out.append(rrect(x, 90 - h, 17, h, 5, fill=p["ink"] if i % 2 == 0 else p["shade"]))
        out.append(circle(x + 8.5, 90 - h - 9, 6, fill=p["accent"]))
    out.append(path("M12 36 Q40 4 86 6", **_stroke(p, "detail", 3.5)))
    return out


def bell(p):
    return [
        path(line_path([(22, 16), (14, 8)]) + " " + line_path([(78, 16), (86, 8)]) + " " +
             line_path([(50, 4), (50, 0)]), **_stroke(p, "accent", 4)),
        rrect(44, 8, 12, 14, 5, fill=p["shade"]),
        path("M50 18 C30 18 26 34 26 52 C26 66 20 72 12 78 L88 78 C80 72 74 66 74 52 C74 34 70 18 50 18 Z",
             fill=p["ink"]),
        rrect(10, 74, 80, 9, 4.5, fill=p["shade"]),
        circle(50, 90, 8, fill=p["accent"]),
        path("M38 30 C33 38 33 50 34 60", **_stroke(p, "detail", 3)),
    ]


def marimba(p):
    out = []
    for i in range(5):
        h = 64 - i * 8
        out.append(rrect(8 + i * 17.5, 92 - h, 14, h, 4, fill=p["ink"] if i % 2 == 0 else p["shade"]))
    out.append(path(line_path([(4, 78), (96, 78)]), **_stroke(p, "detail", 3)))
    out.append(path(line_path([(34, 8), (56, 40)]), **_stroke(p, "detail", 4)))
    out.append(path(line_path([(80, 4), (66, 38)]), **_stroke(p, "detail", 4)))
    out.append(circle(32, 6, 7, fill=p["accent"]))
    out.append(circle(82, 3, 7, fill=p["accent"]))
    return out


def flute(p):
    g = group([
        rrect(-46, -7, 92, 14, 7, fill=p["ink"]),
        rrect(-46, -7, 12, 14, 5, fill=p["shade"]),
    ] + [circle(x, 0, 3.2, fill=p["detail"]) for x in (-22, -10, 2, 14, 26)],
        transform="translate(50 62) rotate(-24)")
    return [g, _note_head(74, 30, p["accent"]),
            path("M82 28 L82 6", **_stroke(p, "accent", 5))]


def lead_synth(p):
    return piano(p, 10, 52, 80, 36, 5) + [
        rrect(10, 28, 80, 28, 8, fill=p["shade"]),
        path(line_path([(18, 42), (28, 34), (38, 48), (48, 34), (58, 48), (68, 34), (82, 42)]),
             **_stroke(p, "accent", 4)),
        path("M84 8 L84 28", **_stroke(p, "ink", 5)),
        _note_head(77, 26, p["ink"])]


# ---------------------------------------------------------------- voice


def mic(p):
    out = [path(line_path([(50, 62), (50, 94)]), **_stroke(p, "detail", 5)),
           path("M26 44 Q26 70 50 70 Q74 70 74 44", **_stroke(p, "shade", 5)),
           rrect(40, 46, 20, 34, 9, fill=p["ink"]),
           circle(50, 32, 22, fill=p["ink"]),
           rrect(36, 48, 28, 6, 3, fill=p["accent"])]
    for x in (42, 50, 58):
        out.append(path(line_path([(x, 14), (x, 48)]), **_stroke(p, "detail", 2)))
    out.append(path(line_path([(30, 30), (70, 30)]), **_stroke(p, "detail", 2)))
    out.append(path(line_path([(86, 20), (94, 12)]) + " " + line_path([(88, 36), (98, 36)]), **_stroke(p, "accent", 4)))
    return out


def bubble(p):
    return [path("M16 14 L84 14 Q94 14 94 24 L94 60 Q94 70 84 70 L44 70 L24 88 L28 70 L16 70 "
                 "Q6 70 6 60 L6 24 Q6 14 16 14 Z", fill=p["ink"]),
            path(line_path([(50, 26), (50, 46)]), **_stroke(p, "detail", 9)),
            circle(50, 58, 5, fill=p["detail"]),
            circle(84, 88, 4, fill=p["accent"]), circle(94, 78, 3, fill=p["accent"])]


def lips(p):
    return [path("M8 50 Q28 22 50 32 Q72 22 92 50 Q72 86 50 86 Q28 86 8 50 Z", fill=p["ink"]),
            path("M20 50 Q50 40 80 50 Q66 70 50 70 Q34 70 20 50 Z", fill=p["detail"]),
            rrect(36, 46, 28, 8, 4, fill="#ffffff"),
            ellipse(50, 64, 10, 4, fill=p["accent"])]


def ooh(p):
    return [circle(46, 54, 36, fill=p["ink"]),
            ellipse(33, 44, 4, 5.5, fill=p["detail"]), ellipse(59, 44, 4, 5.5, fill=p["detail"]),
            ellipse(46, 68, 10, 13, fill=p["detail"]),
            ellipse(46, 74, 6, 4, fill=p["accent"]),
            ellipse(24, 60, 5, 3.5, fill=p["accent"], opacity=0.8),
            ellipse(68, 60, 5, 3.5, fill=p["accent"], opacity=0.8),
            path("M88 26 q6 6 0 12 q-6 6 0 12", **_stroke(p, "accent", 4)),
            path("M96 18 q6 8 0 16 q-6 8 0 16", **_stroke(p, "shade", 4))]


def choir(p):
    out = []
    for cx, cy, r in ((22, 46, 13), (78, 46, 13), (50, 34, 16)):
        out.append(path("M%s %s A%s %s 0 0 1 %s %s Z" % (
            fmt(cx - r * 1.5), fmt(96), fmt(r * 1.5), fmt(r * 1.6), fmt(cx + r * 1.5), fmt(96)), fill=p["shade"]))
        out.append(circle(cx, cy, r, fill=p["ink"]))
        out.append(ellipse(cx, cy + r * 0.35, r * 0.3, r * 0.38, fill=p["detail"]))
        out.append(circle(cx - r * 0.4, cy - r * 0.2, r * 0.12, fill=p["detail"]))
        out.append(circle(cx + r * 0.4, cy - r * 0.2, r * 0.12, fill=p["detail"]))
    out.append(_note_head(88, 14, p["accent"]))
    out.append(path("M96 12 L96 -4", **_stroke(p, "accent", 4)))
    return out


def hum(p):
    return [circle(44, 54, 34, fill=p["ink"]),
            path("M28 46 Q33 51 38 46", **_stroke(p, "detail", 4)),
            path("M50 46 Q55 51 60 46", **_stroke(p, "detail", 4)),
            path("M34 66 Q44 72 54 66", **_stroke(p, "detail", 4)),
            ellipse(26, 60, 5, 3.5, fill=p["accent"], opacity=0.8),
            ellipse(62, 60, 5, 3.5, fill=p["accent"], opacity=0.8),
            path("M80 30 q5 5 0 10 q-5 5 0 10 q5 5 0 10", **_stroke(p, "accent", 4)),
            path("M92 22 q5 5 0 10 q-5 5 0 10 q5 5 0 10 q-5 5 0 10", **_stroke(p, "shade", 4))]


# ---------------------------------------------------------------- effects


def riser(p):
    # A sweep climbing to an arrowhead, with the noise it carries drawn as rising bars.
    out = []
    for i, h in enumerate((10, 18, 28, 40, 54)):
        x = 14 + i * 15
        out.append(rrect(x, 88 - h, 9, h, 3, fill=p["shade"], opacity=0.85))
    curve = [(x, 84 - 70 * (x - 10) ** 2 / 80.0 ** 2) for x in range(10, 91, 4)]
    out.append(path(line_path(curve), **_stroke(p, "ink", 8)))
    out.append(poly([(92, 6), (76, 14), (90, 26)], fill=p["accent"]))
    return out


def sweep(p):
    # The riser's mirror: a whoosh falling away, trailing lines behind it.
    out = []
    for k, y in enumerate((26, 40, 54)):
        out.append(path(line_path([(10 + 8 * k, y), (40 + 8 * k, y)]), **_stroke(p, "shade", 4)))
    curve = [(x, 14 + 70 * (x - 10) ** 2 / 80.0 ** 2) for x in range(10, 91, 4)]
    out.append(path(line_path(curve), **_stroke(p, "ink", 8)))
    out.append(poly([(94, 90), (76, 88), (88, 74)], fill=p["accent"]))
    return out


def vinyl(p):
    out = [circle(50, 50, 42, fill=p["ink"]), circle(50, 50, 36, fill=p["shade"])]
    for r in (30, 24):
        out.append(circle(50, 50, r, fill="none", stroke=p["detail"], stroke_width=1.5, opacity=0.6))
    out += [circle(50, 50, 14, fill=p["accent"]), circle(50, 50, 3, fill=p["detail"]),
            path(line_path([(86, 10), (70, 40)]), **_stroke(p, "detail", 5)),
            circle(86, 10, 5, fill=p["detail"])]
    return out


def tape(p):
    return [rrect(8, 20, 84, 60, 8, fill=p["ink"]), rrect(18, 30, 64, 26, 6, fill=p["shade"]),
            circle(34, 43, 9, fill=p["detail"]), circle(66, 43, 9, fill=p["detail"]),
            circle(34, 43, 3.5, fill=p["ink"]), circle(66, 43, 3.5, fill=p["ink"]),
            path(line_path([(26, 80), (32, 66), (68, 66), (74, 80)]), **_stroke(p, "detail", 3)),
            rrect(40, 38, 20, 10, 2, fill=p["accent"])]


def zap(p):
    return [poly([(58, 4), (22, 56), (46, 56), (36, 96), (78, 38), (54, 38), (66, 4)], fill=p["ink"]),
            poly([(58, 12), (32, 50), (50, 50), (44, 80), (70, 44), (50, 44), (60, 12)], fill=p["shade"]),
            circle(84, 20, 5, fill=p["accent"]), circle(16, 80, 4, fill=p["accent"])]


def piano_keys(p):
    return piano(p, keys=7)


# ---------------------------------------------------------------- lookup

BY_NAME = {
    "kick": kick, "boom": boom, "boombap": boom, "beat": kit, "tops": snare, "snare": snare,
    "hats": hats, "hat": hats, "claps": claps, "clap": claps, "snaps": snaps, "shaker": shaker,
    "perc": bongos, "ride": ride,
    "bass": bass_clef, "sub": sine, "808": woofer, "bassline": bass_guitar, "reese": saw,
    "pad": cloud, "keys": keys, "rhodes": rhodes, "supersaw": supersaw, "stabs": stabs, "chords": stabs,
    "guitar": guitar,
    "hook": two_notes, "lead": lead_synth, "arp": arp, "bells": bell, "bell": bell, "marimba": marimba,
    "flute": flute, "pluck": arp,
    "choir": choir, "ooh": ooh, "hey": bubble, "yeah": mic, "uh": lips, "vox": mic, "hum": hum,
    "piano": piano_keys, "vibes": marimba, "pump": supersaw,
    "riser": riser, "sweep": sweep, "vinyl": vinyl, "tape": tape, "zap": zap,
}

BY_INSTRUMENT = {
    "kit": kit, "hat": hats, "shaker": shaker, "kick": kick, "bass": bass_clef, "pad": cloud, "keys": keys,
    "stab": stabs, "string": guitar, "lead": note, "pluck": arp, "bell": bell, "mallet": marimba,
    "choir": choir, "chop": bubble, "hum": hum, "riser": riser, "sweep": sweep, "texture": vinyl,
}

BY_CATEGORY = {"drums": kick, "bass": bass_clef, "chords": keys, "melody": note, "voice": mic, "fx": riser}


def glyph_for(name, instrument, category):
    return BY_NAME.get(name) or BY_INSTRUMENT.get(instrument) or BY_CATEGORY[category]
