"""UI sprites: logo, theme buttons, round controls, button, panel, progress bar,
cover, toggles, coin and lock badge (content/sprites/ui/)."""

import math
import os

from palettes import PALETTE
from svgkit import (Doc, circle, darken, ellipse, fmt, group, lighten, line_path, path, poly, rrect, soft_shadow,
                    text_path)

INK = "#3a1458"        # outlines and dark glyphs of the UI
BRAND = ["#ff3e86", "#ff7f32", "#ffc229"]


# ---------------------------------------------------------------- logo


def logo():
    doc = Doc(800, 400, "The game's title, Quiv, in chunky rounded letters.")
    letters = ("M 190 82 A 98 106 0 1 0 190.1 82 Z "       # Q ring (closed ellipse)
               "M 232 246 L 292 316 "                       # Q tail
               "M 352 176 L 352 248 Q 352 302 402 302 Q 452 302 452 248 M 452 176 L 452 302 "  # u
               "M 522 196 L 522 302 "                        # i stem
               "M 582 176 L 642 302 L 702 176")              # v
    shift = "translate(-12 0)"
    fill = doc.linear([(0, BRAND[2]), (0.5, BRAND[1]), (1, BRAND[0])], 0, 80, 0, 320, units="userSpaceOnUse")
    common = dict(fill="none", stroke_linecap="round", stroke_linejoin="round", transform=shift)
    for w, o in ((96.0, 0.08), (90.0, 0.1), (84.0, 0.12)):
        doc.add(path(letters, stroke="#000000", stroke_width=w, opacity=o,
                     **dict(common, transform="translate(-12 12)")))
    doc.add(path(letters, stroke=INK, stroke_width=82.0, **common))
    doc.add(path(letters, stroke="#ffffff", stroke_width=66.0, **common))
    doc.add(path(letters, stroke=fill, stroke_width=54.0, **common))
    doc.add(path(letters, stroke="#ffffff", stroke_width=10.0, opacity=0.3,
                 **dict(common, transform="translate(-18 -8)")))
    # the dot of the i is a note
    note = group([
        path("M 548 44 L 548 122", fill="none", stroke=INK, stroke_width=30.0, stroke_linecap="round"),
        path("M 548 50 Q 586 62 590 96", fill="none", stroke=INK, stroke_width=30.0, stroke_linecap="round"),
        ellipse(528, 124, 34, 26, fill=INK, transform="rotate(-20 528 124)"),
        path("M 548 44 L 548 122", fill="none", stroke=BRAND[0], stroke_width=14.0, stroke_linecap="round"),
        path("M 548 50 Q 586 62 590 96", fill="none", stroke=BRAND[0], stroke_width=14.0, stroke_linecap="round"),
        ellipse(528, 124, 22, 15, fill=BRAND[0], transform="rotate(-20 528 124)"),
        ellipse(520, 118, 8, 4, fill="#ffffff", opacity=0.6, transform="rotate(-20 520 118)"),
    ], transform=shift)
    doc.add(note)
    for cx, cy, r, c in ((90, 70, 22, BRAND[2]), (740, 110, 18, BRAND[0]), (720, 320, 14, BRAND[2])):
        doc.add(_sparkle(cx, cy, r, c))
    return doc


def _sparkle(cx, cy, r, colour):
    pts = []
    for i in range(8):
        rr = r if i % 2 == 0 else r * 0.28
        a = math.radians(i * 45 - 90)
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return group([poly(pts, fill=INK, stroke=INK, stroke_width=8.0, stroke_linejoin="round"),
                  poly(pts, fill=colour)])


# ---------------------------------------------------------------- theme buttons


def _theme_glyph(theme, cx, cy):
    if theme == "pop":
        heart = ("M {x} {y2} C {x1} {y} {x3} {y1} {x} {y3} C {x4} {y1} {x5} {y} {x} {y2} Z").format(
            x=fmt(cx), y=fmt(cy), y1=fmt(cy - 44), y2=fmt(cy + 40), y3=fmt(cy - 18), x1=fmt(cx - 62),
            x3=fmt(cx - 28), x4=fmt(cx + 28), x5=fmt(cx + 62))
        return [path(heart, fill="#ffffff"),
                path("M %s %s L %s %s" % (fmt(cx + 12), fmt(cy - 10), fmt(cx + 12), fmt(cy + 16)),
                     fill="none", stroke="#ff3e86", stroke_width=7.0, stroke_linecap="round"),
                ellipse(cx + 4, cy + 18, 10, 7.5, fill="#ff3e86", transform="rotate(-20 %s %s)" % (
                    fmt(cx + 4), fmt(cy + 18))),
                path("M %s %s Q %s %s %s %s" % (fmt(cx + 12), fmt(cy - 10), fmt(cx + 26), fmt(cy - 6),
                                                fmt(cx + 26), fmt(cy + 6)),
                     fill="none", stroke="#ff3e86", stroke_width=6.0, stroke_linecap="round")]
    if theme == "hiphop":
        return [rrect(cx - 56, cy - 34, 112, 72, 14, fill="#ffd24a"),
                path("M %s %s Q %s %s %s %s" % (fmt(cx - 36), fmt(cy - 34), fmt(cx), fmt(cy - 66), fmt(cx + 36),
                                                fmt(cy - 34)), fill="none", stroke="#ffd24a", stroke_width=8.0),
                circle(cx - 30, cy + 6, 20, fill="#241040"), circle(cx - 30, cy + 6, 8, fill="#14b0a0"),
                circle(cx + 30, cy + 6, 20, fill="#241040"), circle(cx + 30, cy + 6, 8, fill="#14b0a0"),
                rrect(cx - 14, cy - 26, 28, 10, 4, fill="#241040")]
    return [path("M %s %s L %s %s L %s %s L %s %s L %s %s L %s %s Z" % (
        fmt(cx + 10), fmt(cy - 56), fmt(cx - 34), fmt(cy + 6), fmt(cx - 4), fmt(cy + 6), fmt(cx - 14),
        fmt(cy + 56), fmt(cx + 34), fmt(cy - 8), fmt(cx + 4), fmt(cy - 8)), fill="#ffffff",
        stroke="#1fe5ff", stroke_width=4.0, stroke_linejoin="round")]


THEME_LOOK = {
    #            top,       bottom,    rim,       badge,     label,    title
    "pop": ("#ff7eb6", "#ff5a3c", "#b8265c", "#ffc229", "#ffffff", "POP"),
    "hiphop": ("#6a2f8f", "#2a1450", "#170a2c", "#14b0a0", "#ffd24a", "HIP-HOP"),
    "electro": ("#1c2a80", "#0b0f2e", "#05071a", "#ff2ed1", "#1fe5ff", "ELECTRO"),
}


# Faces of the buttons of themes that bring no button art (content packs): the shipped buttons' look
# with an empty badge and no title; the game puts the theme's first tile in the badge and its title
# beside it, in white, and picks the face by the theme's name (the C++ side knows PACK_LOOKS' count).
PACK_LOOKS = [
    #  top,       bottom,    rim,       badge,     decor
    ("#35d6c5", "#0f7d8c", "#0a4d57", "#ffc229", "dots"),
    ("#ffab40", "#f4511e", "#a8331a", "#7a3cc8", "stripes"),
    ("#7ed957", "#2e8b3e", "#1b5a27", "#ff3e86", "grid"),
    ("#5aa9ff", "#2a4dd6", "#18287a", "#ffc229", "dots"),
    ("#ff6b8b", "#c2185b", "#72102f", "#4dffc3", "stripes"),
    ("#b388ff", "#6a35c9", "#35186f", "#1fe5ff", "grid"),
]


def _theme_face(doc, top, bottom, rim, badge, decor, accent, glow_rim=False):
    doc.add(soft_shadow(16, 24, 868, 224, 62, 12, 0.3))
    doc.add(rrect(10, 20, 880, 226, 62, fill=rim))
    doc.add(rrect(10, 8, 880, 226, 62, fill=doc.linear([(0, top), (1, bottom)])))
    clip = doc.clip(rrect(10, 8, 880, 226, 62))
    deco = []
    if decor == "dots":
        for i, (x, y, r) in enumerate([(300, 40, 10), (820, 60, 14), (760, 200, 9), (420, 210, 7), (600, 34, 8)]):
            deco.append(circle(x, y, r, fill=accent if i % 2 else "#ffffff", opacity=0.5))
    elif decor == "stripes":
        for i in range(12):
            deco.append(path(line_path([(240 + i * 60, 240), (320 + i * 60, 0)]), stroke=accent,
                             stroke_width=14.0, opacity=0.06))
    else:
        for i in range(1, 8):
            deco.append(path(line_path([(230, 30 * i), (890, 30 * i)]), stroke=accent, stroke_width=2.0,
                             opacity=0.15))
        for i in range(12):
            deco.append(path(line_path([(250 + i * 56, 8), (250 + i * 56, 234)]), stroke=accent,
                             stroke_width=2.0, opacity=0.12))
    doc.add(group(deco, clip_path=clip))
    doc.add(rrect(40, 18, 820, 60, 30, fill="#ffffff", opacity=0.14))
    if glow_rim:
        doc.add(rrect(18, 16, 864, 210, 56, fill="none", stroke=accent, stroke_width=16.0, opacity=0.25),
                rrect(18, 16, 864, 210, 56, fill="none", stroke=accent, stroke_width=5.0))
    # glyph badge on the left
    doc.add(circle(136, 124, 92, fill="#000000", opacity=0.18), circle(136, 120, 90, fill=badge),
            circle(136, 120, 76, fill=lighten(badge, 0.15)))


def _play_mark(doc, colour):
    doc.add(circle(806, 120, 40, fill="#ffffff", opacity=0.9),
            poly([(794, 98), (794, 142), (828, 120)], fill=colour, stroke=colour, stroke_width=6.0,
                 stroke_linejoin="round"))


def theme_button(theme):
    top, bottom, rim, badge, label, title = THEME_LOOK[theme]
    doc = Doc(900, 260, "Home-screen button of the %s theme." % theme)
    decor = {"pop": "dots", "hiphop": "stripes"}.get(theme, "grid")
    accent = {"pop": "#ffe066", "hiphop": "#ffd24a"}.get(theme, "#1fe5ff")
    _theme_face(doc, top, bottom, rim, badge, decor, accent, glow_rim=theme == "electro")
    doc.add(*_theme_glyph(theme, 136, 122))
    # the name
    size = 84 if len(title) <= 5 else 64
    doc.add(text_path(title, 470, 160, size, stroke=darken(bottom, 0.4), anchor="middle", weight=1.5,
                      transform="translate(0 6)", opacity=0.6))
    doc.add(text_path(title, 470, 156, size, stroke=label, anchor="middle", weight=1.5,
                      filter=doc.glow(4) if theme == "electro" else None))
    # play mark on the right
    _play_mark(doc, bottom)
    return doc


def pack_theme_face(k):
    top, bottom, rim, badge, decor = PACK_LOOKS[k]
    doc = Doc(900, 260, "Home-screen button face %d for a theme without button art." % k)
    _theme_face(doc, top, bottom, rim, badge, decor, lighten(badge, 0.3))
    _play_mark(doc, bottom)
    return doc


# ---------------------------------------------------------------- round controls


def _round(doc, size, face, rim, ring=None):
    c = size / 2.0
    r = c - 8
    out = [circle(c, c + 5, r, fill="#000000", opacity=0.28, filter=doc.blur(3)),
           circle(c, c + 4, r, fill=rim),
           circle(c, c, r, fill=doc.linear([(0, lighten(face, 0.25)), (1, face)]))]
    if ring:
        out.append(circle(c, c, r - 6, fill="none", stroke=ring, stroke_width=3.0, opacity=0.6))
    out.append(ellipse(c, c - r * 0.5, r * 0.62, r * 0.3, fill="#ffffff", opacity=0.22))
    return out


def back_button():
    doc = Doc(140, 140, "Back control: a round button with a left arrow.")
    doc.add(*_round(doc, 140, "#ffffff", "#c9bfe0"))
    doc.add(path("M 86 44 L 56 68 L 86 92", fill="none", stroke=INK, stroke_width=15.0, stroke_linecap="round",
                 stroke_linejoin="round"))
    return doc


def reset_button(idle=False):
    doc = Doc(140, 140, "Reset control%s: a round button with a circling arrow." % (
        " while no beat plays (dimmed)" if idle else ""))
    face, rim, ink = ("#ff7f32", "#c4531a", "#ffffff") if not idle else ("#b9b3c6", "#8a849a", "#e9e6ef")
    doc.add(*_round(doc, 140, face, rim))
    r = 30
    a0, a1 = math.radians(-60), math.radians(230)
    pts = [(70 + r * math.cos(a0 + (a1 - a0) * i / 20), 68 + r * math.sin(a0 + (a1 - a0) * i / 20))
           for i in range(21)]
    doc.add(path(line_path(pts), fill="none", stroke=ink, stroke_width=13.0, stroke_linecap="round"))
    ex, ey = pts[0]
    doc.add(poly([(ex - 20, ey - 10), (ex + 14, ey - 16), (ex + 2, ey + 16)], fill=ink, stroke=ink,
                 stroke_width=4.0, stroke_linejoin="round"))
    return doc


def win_button():
    doc = Doc(140, 140, "Finish control: a golden button with a trophy.")
    doc.add(*_round(doc, 140, "#ffc229", "#c48a00"))
    cup = ("M 44 38 L 96 38 L 94 62 Q 90 84 70 86 Q 50 84 46 62 Z")
    doc.add(path("M 46 44 Q 28 44 32 60 Q 36 72 50 72", fill="none", stroke="#ffffff", stroke_width=7.0,
                 stroke_linecap="round"),
            path("M 94 44 Q 112 44 108 60 Q 104 72 90 72", fill="none", stroke="#ffffff", stroke_width=7.0,
                 stroke_linecap="round"),
            path(cup, fill="#ffffff"),
            rrect(64, 84, 12, 14, 3, fill="#ffffff"),
            rrect(50, 96, 40, 12, 5, fill="#ffffff"),
            path("M 70 48 L 74 57 L 83 58 L 76 64 L 78 73 L 70 68 L 62 73 L 64 64 L 57 58 L 66 57 Z",
                 fill="#ff9d00"))
    return doc


def button():
    doc = Doc(400, 140, "A generic rounded push button (the label is drawn over it).")
    doc.add(soft_shadow(10, 18, 380, 116, 48, 10, 0.28))
    doc.add(rrect(6, 14, 388, 116, 50, fill="#c52a64"))
    doc.add(rrect(6, 4, 388, 116, 50, fill=doc.linear([(0, "#ff9a4a"), (1, "#ff3e86")])))
    doc.add(rrect(26, 10, 348, 40, 20, fill="#ffffff", opacity=0.22))
    return doc


def panel():
    doc = Doc(900, 1100, "A rounded dialog panel.")
    doc.add(soft_shadow(20, 28, 860, 1058, 70, 18, 0.35))
    doc.add(rrect(10, 14, 880, 1076, 70, fill=INK))
    doc.add(rrect(10, 4, 880, 1072, 70, fill=doc.linear([(0, "#7a3cc8"), (1, "#4a1f86")])))
    doc.add(rrect(34, 30, 832, 1024, 52, fill=doc.linear([(0, "#fffaf3"), (1, "#ffe9f1")])))
    doc.add(rrect(34, 30, 832, 1024, 52, fill="none", stroke="#ffffff", stroke_width=6.0, opacity=0.8))
    doc.add(rrect(60, 14, 780, 10, 5, fill="#ffffff", opacity=0.25))
    return doc


def bar_back():
    doc = Doc(800, 60, "Track of a progress bar.")
    doc.add(rrect(4, 6, 792, 50, 25, fill="#ffffff", opacity=0.25))
    doc.add(rrect(6, 6, 788, 48, 24, fill="#1c0d33", opacity=0.75))
    doc.add(rrect(12, 10, 776, 14, 7, fill="#000000", opacity=0.25))
    return doc


def bar_fill():
    doc = Doc(800, 60, "Fill of a progress bar.")
    doc.add(rrect(10, 10, 780, 40, 20, fill=doc.linear([(0, BRAND[2]), (0.55, BRAND[1]), (1, BRAND[0])], 0, 0, 1,
                                                          0)))
    doc.add(rrect(24, 14, 752, 10, 5, fill="#ffffff", opacity=0.45))
    return doc


def cycle_marker():
    """The playhead that crosses the cycle bar once a period, over the bar's own art."""
    doc = Doc(32, 88, "Playhead of the cycle bar: a glowing upright pill.")
    doc.add(rrect(4, 4, 24, 80, 12, fill="#ffffff", opacity=0.35, filter=doc.blur(3)))
    doc.add(rrect(10, 8, 12, 72, 6, fill=INK))
    doc.add(rrect(12, 10, 8, 68, 4, fill="#ffffff"))
    return doc


def cycle_flash():
    """Laid over the cycle bar at the turn of a cycle, fading out: a bright wash of the bar's shape."""
    doc = Doc(800, 60, "Flash of the cycle bar at the turn of a cycle.")
    doc.add(rrect(2, 2, 796, 56, 28, fill="#ffffff", opacity=0.5, filter=doc.blur(3)))
    doc.add(rrect(8, 8, 784, 44, 22, fill=doc.linear([(0, "#fffbe0"), (1, "#ffe066")], 0, 0, 1, 0)))
    return doc


def verse_pip(on):
    doc = Doc(32, 32, "Verse mark under the cycle bar, %s." % ("the verse playing" if on else "another verse"))
    if on:
        doc.add(circle(16, 16, 14, fill="#ffe066", opacity=0.45, filter=doc.blur(2)))
        doc.add(circle(16, 16, 11, fill="#ffffff"), circle(16, 16, 7, fill=BRAND[1]))
    else:
        doc.add(circle(16, 16, 10, fill="#1c0d33", opacity=0.75),
                circle(16, 16, 10, fill="none", stroke="#ffffff", stroke_width=2.5, opacity=0.55))
    return doc


def wait_ring(track):
    """Over a performer whose loop waits for the next tick: the track, and the ring that fills round it."""
    doc = Doc(96, 96, "Waiting ring over a performer, %s." % ("its track" if track else "its fill"))
    if track:
        doc.add(circle(48, 48, 40, fill="#1c0d33", opacity=0.55),
                circle(48, 48, 36, fill="none", stroke="#ffffff", stroke_width=9, opacity=0.3))
    else:
        doc.add(circle(48, 48, 36, fill="none", stroke="#ffe066", stroke_width=14, opacity=0.45, filter=doc.blur(2)),
                circle(48, 48, 36, fill="none", stroke="#ffffff", stroke_width=9))
    return doc


def cover():
    doc = Doc(1080, 1920, "An opaque cover for screen changes.")
    doc.add(rrect(0, 0, 1080, 1920, 0, fill=doc.linear([(0, "#2a1450"), (0.55, "#8f2d63"), (1, "#ff7f32")],
                                                          0, 0, 0.35, 1)))
    return doc


# ---------------------------------------------------------------- toggles, coin, lock


def _speaker(cx, cy, colour):
    return path("M %s %s h 11 l 15 -13 v 42 l -15 -13 h -11 z" % (fmt(cx - 18), fmt(cy - 8)), fill=colour,
                stroke=colour, stroke_width=4.0, stroke_linejoin="round")


def toggle_audio(on):
    doc = Doc(90, 90, "Audio toggle, %s: %s." % ("on" if on else "off",
                                                 "a speaker with sound waves" if on else "a muted speaker"))
    face, rim = ("#4cc76a", "#2b8f45") if on else ("#e5485b", "#a82a3a")
    doc.add(*_round(doc, 90, face, rim))
    doc.add(_speaker(36, 45, "#ffffff"))
    if on:
        doc.add(path("M 54 34 Q 62 45 54 56", fill="none", stroke="#ffffff", stroke_width=5.0,
                     stroke_linecap="round"),
                path("M 61 27 Q 74 45 61 63", fill="none", stroke="#ffffff", stroke_width=5.0,
                     stroke_linecap="round"))
    else:
        doc.add(path("M 54 36 L 70 52 M 70 36 L 54 52", fill="none", stroke="#ffffff", stroke_width=6.0,
                     stroke_linecap="round"))
    return doc


def _phones(cx, cy, colour, cup):
    return [path("M %s %s A 24 24 0 0 1 %s %s" % (fmt(cx - 24), fmt(cy + 6), fmt(cx + 24), fmt(cy + 6)),
                 fill="none", stroke=colour, stroke_width=7.0, stroke_linecap="round"),
            rrect(cx - 31, cy, 15, 24, 6, fill=cup), rrect(cx + 16, cy, 15, 24, 6, fill=cup)]


def toggle_headphone(on):
    doc = Doc(90, 90, "Solo toggle, %s: headphones%s." % ("on" if on else "off", " lit" if on else ""))
    if on:
        doc.add(circle(45, 45, 42, fill="#ffe066", opacity=0.6, filter=doc.blur(3)))
        doc.add(*_round(doc, 90, "#ffc229", "#c48a00"))
        doc.add(*_phones(45, 40, "#ffffff", "#ffffff"))
    else:
        doc.add(*_round(doc, 90, "#8a84a3", "#5f5978"))
        doc.add(*_phones(45, 40, "#e9e6ef", "#e9e6ef"))
    return doc


def coin():
    doc = Doc(90, 90, "A coin.")
    doc.add(circle(45, 48, 38, fill="#000000", opacity=0.25, filter=doc.blur(2)))
    doc.add(circle(45, 47, 38, fill="#c48a00"))
    doc.add(circle(45, 44, 38, fill=doc.linear([(0, "#ffe27a"), (1, "#ffb800")])))
    doc.add(circle(45, 44, 29, fill="none", stroke="#e59a00", stroke_width=4.0))
    doc.add(path("M 45 26 L 50 38 L 63 39 L 53 47 L 56 60 L 45 53 L 34 60 L 37 47 L 27 39 L 40 38 Z",
                 fill="#fff3b8", stroke="#e59a00", stroke_width=2.5, stroke_linejoin="round"))
    doc.add(ellipse(34, 24, 10, 5, fill="#ffffff", opacity=0.55, transform="rotate(-30 34 24)"))
    return doc


def lock():
    doc = Doc(90, 90, "Lock badge of a beat behind a rewarded video.")
    doc.add(circle(45, 48, 40, fill="#000000", opacity=0.3, filter=doc.blur(2)))
    doc.add(circle(45, 45, 40, fill=INK))
    doc.add(circle(45, 45, 35, fill=doc.linear([(0, "#7a3cc8"), (1, "#4a1f86")])))
    doc.add(path("M 32 42 V 32 Q 32 18 45 18 Q 58 18 58 32 V 42", fill="none", stroke="#e9e6ef", stroke_width=7.0,
                 stroke_linecap="round"))
    doc.add(rrect(24, 38, 42, 32, 8, fill="#ffc229"))
    doc.add(circle(45, 50, 5, fill=INK), rrect(42.5, 50, 5, 10, 2.5, fill=INK))
    # play mark: the beat opens with a video
    doc.add(circle(68, 68, 16, fill="#ffffff"), circle(68, 68, 13, fill="#e5485b"),
            poly([(64, 61), (64, 75), (75, 68)], fill="#ffffff", stroke="#ffffff", stroke_width=2.0,
                 stroke_linejoin="round"))
    return doc


def write_all(content):
    ui = os.path.join(content, "sprites", "ui")
    logo().write(os.path.join(ui, "logo.svg"))
    for theme in PALETTE:
        theme_button(theme).write(os.path.join(ui, "theme_%s.svg" % theme))
    for k in range(len(PACK_LOOKS)):
        pack_theme_face(k).write(os.path.join(ui, "theme_pack_%d.svg" % k))
    back_button().write(os.path.join(ui, "back.svg"))
    reset_button().write(os.path.join(ui, "reset.svg"))
    reset_button(idle=True).write(os.path.join(ui, "reset_idle.svg"))
    win_button().write(os.path.join(ui, "win.svg"))
    button().write(os.path.join(ui, "button.svg"))
    panel().write(os.path.join(ui, "panel.svg"))
    bar_back().write(os.path.join(ui, "bar_back.svg"))
    bar_fill().write(os.path.join(ui, "bar_fill.svg"))
    cycle_marker().write(os.path.join(ui, "cycle_marker.svg"))
    cycle_flash().write(os.path.join(ui, "cycle_flash.svg"))
    verse_pip(True).write(os.path.join(ui, "verse_pip_on.svg"))
    verse_pip(False).write(os.path.join(ui, "verse_pip_off.svg"))
    cover().write(os.path.join(ui, "cover.svg"))
    wait_ring(True).write(os.path.join(ui, "wait_ring_track.svg"))
    wait_ring(False).write(os.path.join(ui, "wait_ring.svg"))
    toggle_audio(True).write(os.path.join(ui, "toggle_audio_on.svg"))
    toggle_audio(False).write(os.path.join(ui, "toggle_audio_off.svg"))
    toggle_headphone(True).write(os.path.join(ui, "toggle_headphone_on.svg"))
    toggle_headphone(False).write(os.path.join(ui, "toggle_headphone_off.svg"))
    coin().write(os.path.join(ui, "coin.svg"))
    lock().write(os.path.join(ui, "lock.svg"))
