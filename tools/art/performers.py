"""The five performers (drums, bass, chords, melody, voice): one rig each, written
as a skeleton (content/skeletons/<category>.json, skins default/pop/hiphop/electro,
animations Idle, Sound_1 to Sound_3, one a verse) and drawn from the same polygons as the
still looks content/sprites/performer/idle_<category>.svg and
inactive_<category>.svg. The empty-slot and drop-highlight looks are here too.

The stills are 220 x 360 with the skeleton's origin at (110, 360): at one
canvas unit per skeleton unit a still and its skeleton line up exactly.
"""

import math
import os

from palettes import CATEGORIES, OUTFIT
from rig import Rig, attach, keys, keys2, wave, wave2
from svgkit import (Doc, circle, darken, ellipse, ellipse_points, fmt, group, lighten, line_path, muted, path,
                    rrect_points)

SPRITE_W, SPRITE_H = 220, 360
ORIGIN = (110, 360)


# ---------------------------------------------------------------- shapes (y up)


def rect(x0, y0, x1, y1, r=0.0, n=4):
    if r <= 0:
        return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return rrect_points(x0, y0, x1 - x0, y1 - y0, r, n)


def oval(cx, cy, rx, ry, n=24):
    return ellipse_points(cx, cy, rx, ry, n)


def arc(cx, cy, r, a0, a1, n=None, ry=None):
    ry = r if ry is None else ry
    n = n or max(3, int(abs(a1 - a0) / 12))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def band(cx, cy, r0, r1, a0, a1, n=None):
    """A curved strip between radius r0 and r1 from angle a0 to a1 (degrees, y up)."""
    return arc(cx, cy, r1, a0, a1, n) + arc(cx, cy, r0, a1, a0, n)


def capsule(x0, y0, x1, y1, r, n=6):
    a = math.atan2(y1 - y0, x1 - x0)
    out = []
    for i in range(n + 1):
        t = a + math.pi / 2 + math.pi * i / n
        out.append((x0 + r * math.cos(t), y0 + r * math.sin(t)))
    for i in range(n + 1):
        t = a - math.pi / 2 + math.pi * i / n
        out.append((x1 + r * math.cos(t), y1 + r * math.sin(t)))
    return out


def star(cx, cy, r, inner=0.45, points=5, turn=90):
    return [(cx + (r if i % 2 == 0 else r * inner) * math.cos(math.radians(turn + i * 180.0 / points)),
             cy + (r if i % 2 == 0 else r * inner) * math.sin(math.radians(turn + i * 180.0 / points)))
            for i in range(points * 2)]


def zigzag(x0, x1, y_lo, y_hi, teeth, w):
    """A zigzag stripe as one polygon (lower edge then upper edge back)."""
    top = []
    for i in range(teeth * 2 + 1):
        top.append((x0 + (x1 - x0) * i / (teeth * 2), y_hi if i % 2 == 0 else y_lo))
    low = [(x, y - w) for x, y in top]
    return low + list(reversed(top))


def comb(x0, x1, y0, y1, teeth, tooth_w, tooth_h, up=False):
    """A strip from y0 to y1 with evenly spaced teeth hanging tooth_h under it
    (or standing over it when `up`), as one polygon."""
    step = (x1 - x0) / teeth
    return comb_at(x0, x1, y0, y1, [x0 + step * (i + 0.5) for i in range(teeth)], tooth_w, tooth_h, up)


def comb_at(x0, x1, y0, y1, centres, tooth_w, tooth_h, up=False):
    if up:
        return [(x, -y) for x, y in comb_at(x0, x1, -y1, -y0, centres, tooth_w, tooth_h)]
    out = [(x0, y1), (x1, y1), (x1, y0)]
    for cx in sorted(centres, reverse=True):
        out += [(cx + tooth_w / 2, y0), (cx + tooth_w / 2, y0 - tooth_h), (cx - tooth_w / 2, y0 - tooth_h),
                (cx - tooth_w / 2, y0)]
    out.append((x0, y0))
    return out


# ---------------------------------------------------------------- arm placement

UPPER, LOWER = 38.0, 36.0   # shoulder to elbow, elbow to the hand's centre


def _world_point(world, bone, x, y):
    m = world[bone]
    return m[0] * x + m[1] * y + m[4], m[2] * x + m[3] * y + m[5]


def _set_rotation(rig, name, angle):
    for b in rig.bones:
        if b["name"] == name:
            b["rotation"] = round(angle, 2)


def reach(rig, side, bone, local):
    """Bends an arm so its hand centre lands on `local` of `bone` (setup pose), elbow down."""
    world, _ = rig.pose()
    tx, ty = _world_point(world, bone, *local)
    m = world["arm_" + side]
    sx, sy = m[4], m[5]
    parent = math.degrees(math.atan2(world["torso"][2], world["torso"][0]))
    dx, dy = tx - sx, ty - sy
    d = min(math.hypot(dx, dy), UPPER + LOWER - 0.5)
    phi = math.atan2(dy, dx)
    alpha = math.acos(max(-1.0, min(1.0, (UPPER ** 2 + d ** 2 - LOWER ** 2) / (2 * UPPER * d))))
    best = None
    for sign in (1, -1):
        t1 = phi + sign * alpha
        ex, ey = sx + UPPER * math.cos(t1), sy + UPPER * math.sin(t1)
        lower = -ey + 0.2 * ex * (-1 if side == "l" else 1)  # elbow down, a little out
        if best is None or lower > best[0]:
            best = (lower, t1, ex, ey)
    _, t1, ex, ey = best
    t2 = math.atan2(ty - ey, tx - ex)
    _set_rotation(rig, "arm_" + side, math.degrees(t1) + 90 - parent)
    _set_rotation(rig, "forearm_" + side, math.degrees(t2 - t1))


def aim(rig, bone, world_angle):
    """Sets a bone's rotation so it ends up turned `world_angle` degrees in the setup pose."""
    b = next(b for b in rig.bones if b["name"] == bone)
    b["rotation"] = 0.0
    world, _ = rig.pose()
    parent = math.degrees(math.atan2(world[b["parent"]][2], world[b["parent"]][0]))
    _set_rotation(rig, bone, world_angle - parent)


# ---------------------------------------------------------------- characters

HEAD_C = (0.0, 42.0)   # face centre in head-bone space
HEAD_R = 40.0


CHARACTERS = {
    #            skin,      hair,      hair style, phones band radius
    "drums": dict(skin="#c68642", hair="#2b1d14", style="spiky", band=52),
    "bass": dict(skin="#f5cba7", hair="#3b2414", style="afro", band=62),
    "chords": dict(skin="#8d5524", hair="#1d1d2b", style="bob", band=52),
    "melody": dict(skin="#f1c27d", hair="#e0712c", style="quiff", band=52),
    "voice": dict(skin="#e0ac69", hair="#7b3fa0", style="bun", band=52),
}


# Each beat of a category on a stage gets its own performer: look 1 is the
# category's character above, looks 2.. change the skin tone, the hair colour
# and (where the headphones sit the same) the hair style. The skeletons carry
# them as skins look_1 .. look_N worn over the theme's skin (roles LOOK_ROLES);
# the stills exist per theme and look.
LOOKS = {
    "drums": [("#f1c27d", "#c0392b", "quiff"), ("#8d5524", "#141414", "bob"), ("#ffdbac", "#f4c430", "spiky")],
    "bass": [("#8d5524", "#1a1a1a", "afro"), ("#e0ac69", "#b03a2e", "afro"), ("#c68642", "#5b3a8c", "afro")],
    "chords": [("#ffdbac", "#7b4a2a", "quiff"), ("#f1c27d", "#2e86c1", "spiky"), ("#c68642", "#e67e22", "bob")],
    "melody": [("#8d5524", "#1d1d2b", "spiky"), ("#f5cba7", "#8e44ad", "bob"), ("#c68642", "#f1c40f", "quiff")],
    "voice": [("#ffdbac", "#c0392b", "bun"), ("#8d5524", "#16a085", "bun"), ("#f1c27d", "#2c3e50", "bun")],
}
LOOK_COUNT = 1 + max(len(v) for v in LOOKS.values())
LOOK_ROLES = {"skin", "skin_dark", "skin_light", "hair", "hair_light"}


def character(category, look=1):
    """The character of a category in look 1.. (skin, hair, style, band)."""
    ch = dict(CHARACTERS[category])
    if look > 1:
        skin, hair, style = LOOKS[category][(look - 2) % len(LOOKS[category])]
        ch.update(skin=skin, hair=hair, style=style)
    return ch


def colours_for(category, skin, look=1):
    ch = character(category, look)
    shirt, trim, pants, shoes, phones, inst = OUTFIT[skin][category]
    return {
        "skin": ch["skin"], "skin_dark": darken(ch["skin"], 0.14), "skin_light": lighten(ch["skin"], 0.2),
        "hair": ch["hair"], "hair_light": lighten(ch["hair"], 0.18),
        "shirt": shirt, "shirt_dark": darken(shirt, 0.18), "trim": trim,
        "pants": pants, "pants_dark": darken(pants, 0.2), "shoes": shoes, "sole": "#f4f1ee" if shoes != "#ffffff"
        else "#c9c9d6",
        "phones": phones, "phones_dark": darken(phones, 0.3),
        "inst": inst, "inst_dark": darken(inst, 0.3), "inst_light": lighten(inst, 0.35),
        "eye": "#2a1f2d", "white": "#ffffff", "mouth": "#8a2438", "tongue": "#ff7b8a",
        "blush": "#ff6f91aa", "shadow": "#00000040", "metal": "#d9dce6", "metal_dark": "#8f94a8",
        "drumhead": "#f7f3ea", "keys_white": "#fbfbff", "keys_black": "#2a2438",
    }


def _hair(rig, style):
    cx, cy = HEAD_C
    r = HEAD_R
    back, front, extra = None, None, None
    if style == "spiky":
        outer = []
        for i in range(15):
            a = 195 - i * (210 / 14.0)
            rr = r + (13 if i % 2 else 5)
            outer.append((cx + rr * math.cos(math.radians(a)), cy + rr * math.sin(math.radians(a))))
        inner = [(38, 30), (30, 50), (12, 56), (-6, 60), (-24, 54), (-36, 40), (-40, 26)]
        front = outer + inner
        back = arc(cx, cy, r + 3, 200, -20, 18) + [(cx + r * 0.9, cy - 20), (cx - r * 0.9, cy - 20)]
    elif style == "afro":
        back = []
        for i in range(30):
            a = 360.0 * i / 30
            rr = 58 + 4 * math.cos(math.radians(a * 9))
            back.append((cx + rr * math.cos(math.radians(a)), cy + 14 + rr * 0.9 * math.sin(math.radians(a))))
        front = arc(cx, cy, r + 4, 160, 20, 12) + [(30, 60), (12, 66), (-8, 64), (-26, 58)]
    elif style == "bob":
        back = rect(-47, -2, 47, 72, 14)
        back = arc(cx, cy + 4, 47, 0, 180, 16) + [(-47, 6), (-40, -2), (40, -2), (47, 6)]
        front = arc(cx, cy, r + 5, 175, 5, 16) + [(44, 30), (36, 30), (34, 52), (-34, 52), (-36, 30), (-44, 30)]
    elif style == "quiff":
        front = [(42, 38), (40, 58), (30, 78), (14, 96), (-6, 108), (-30, 104), (-20, 94), (-36, 80), (-42, 60),
                 (-40, 40), (-32, 52), (-14, 60), (4, 62), (22, 58), (34, 50)]
        back = arc(cx, cy, r + 2, 190, -10, 14) + [(38, 20), (-38, 20)]
    elif style == "bun":
        back = arc(cx, cy + 2, 46, 0, 180, 16) + [(-46, -18), (-30, -26), (30, -26), (46, -18)]
        front = arc(cx, cy, r + 4, 170, 8, 16) + [(40, 30), (28, 54), (8, 60), (-10, 58), (-30, 50), (-42, 34)]
        extra = oval(0, 96, 17, 15, 18)
    return back, front, extra


def build(category, look=1):
    ch = character(category, look)
    rig = Rig(category)
    b = rig.bone
    b("root")
    b("hips", "root", 0, 100)
    b("torso", "hips", 0, 4)
    b("head", "torso", 0, 80)
    b("arm_l", "torso", -31, 72)
    b("forearm_l", "arm_l", 0, -38)
    b("hand_l", "forearm_l", 0, -34)
    b("arm_r", "torso", 31, 72)
    b("forearm_r", "arm_r", 0, -38)
    b("hand_r", "forearm_r", 0, -34)
    b("leg_l", "hips", -14, 2)
    b("shin_l", "leg_l", 0, -44)
    b("foot_l", "shin_l", 0, -40)
    b("leg_r", "hips", 14, 2)
    b("shin_r", "leg_r", 0, -44)
    b("foot_r", "shin_r", 0, -40)
    poses = POSES[category]
    for bone in rig.bones:
        if bone["name"] in poses:
            bone["rotation"] = poses[bone["name"]]
    INSTRUMENT_BONES[category](rig)
    for side, target in REACH.get(category, {}).items():
        reach(rig, side, *target)
    for bone, angle in AIM.get(category, {}).items():
        aim(rig, bone, angle)

    s = rig.slot
    hair_back, hair_front, hair_extra = _hair(rig, ch["style"])
    s("shadow", "root", {"shadow": (oval(0, 8, 60, 8, 24), "shadow")})
    if hair_extra:
        s("hair_bun", "head", {"bun": (hair_extra, "hair")})
    s("hair_back", "head", {"hair": (hair_back, "hair")})
    for side, sx in (("l", -1), ("r", 1)):
        s("thigh_" + side, "leg_" + side, {"thigh": (rect(-11, -46, 11, 6, 5), "pants")})
        s("shin_" + side, "shin_" + side, {"shin": (rect(-10, -40, 10, 4, 4), "pants")})
        s("shoe_" + side, "foot_" + side, {"shoe": (rect(-12 if sx > 0 else -17, -12, 17 if sx > 0 else 12, 4, 7),
                                                    "shoes")})
        s("sole_" + side, "foot_" + side, {"sole": (rect(-13 if sx > 0 else -18, -13, 18 if sx > 0 else 13, -7, 3),
                                                    "sole")})
    s("pants_top", "hips", {"pants": (rect(-29, -12, 29, 10, 6), "pants_dark")})
    INSTRUMENTS_BACK[category](rig)
    for side in ("l", "r"):
        s("upper_" + side, "arm_" + side, {"arm": (capsule(0, -36, 0, 0, 7.5), "skin")})
        s("sleeve_" + side, "arm_" + side, {"sleeve": (rect(-11, -22, 11, 8, 7), "shirt")})
    s("neck", "head", {"neck": (rect(-9, -8, 9, 8, 3), "skin_dark")})
    s("torso", "torso", {"shirt": ([(-28, -6), (28, -6), (30, 30), (34, 62), (30, 74), (20, 82), (-20, 82),
                                    (-30, 74), (-34, 62), (-30, 30)], "shirt")})
    s("collar", "torso", {"collar": (band(0, 84, 10, 16, 195, 345, 10), "trim")})
    s("print", "torso", {"print": (PRINTS[category], "trim")})
    s("face", "head", {"face": (oval(*HEAD_C, HEAD_R, HEAD_R * 0.97, 32), "skin")})
    s("ear_l", "head", {"ear": (oval(-HEAD_R + 1, 38, 7, 9, 12), "skin_dark")})
    s("ear_r", "head", {"ear": (oval(HEAD_R - 1, 38, 7, 9, 12), "skin_dark")})
    s("blush_l", "head", {"blush": (oval(-22, 28, 8, 4.5, 14), "blush")})
    s("blush_r", "head", {"blush": (oval(22, 28, 8, 4.5, 14), "blush")})
    for side, ex in (("l", -14), ("r", 14)):
        s("eye_" + side, "head", {
            "open": (oval(ex, 42, 5.2, 7.2, 16), "eye"),
            "closed": (band(ex, 46, 4.2, 7.2, 200, 340, 8), "eye"),
            "happy": (band(ex, 38, 4.2, 7.2, 20, 160, 8), "eye"),
        })
        s("shine_" + side, "head", {"shine": (oval(ex + 1.8, 45, 1.9, 2.2, 8), "white")})
    s("mouth", "head", {
        "smile": ([(-10, 25), (10, 25)] + arc(0, 25, 10, 0, -180, 10, ry=8)[1:-1], "mouth"),
        "closed": (band(0, 30, 8, 11, 215, 325, 8), "mouth"),
        "open": (oval(0, 21, 7.5, 9, 16), "mouth"),
        "wide": (oval(0, 19, 10.5, 12.5, 18), "mouth"),
        "o": (oval(0, 21, 4.5, 5, 12), "mouth"),
    }, shown=MOUTH.get(category, "smile"))
    s("tongue", "head", {"tongue": (oval(0, 15, 5.5, 3.5, 12), "tongue")}, shown=False)
    s("hair_front", "head", {"hair": (hair_front, "hair")})
    r = ch["band"]
    s("phones_band", "head", {"band": (band(0, 42, r - 4, r + 3, 168, 12, 16), "phones_dark")})
    s("cup_l", "head", {"cup": (rect(-r - 8, 24, -r + 10, 56, 8), "phones")})
    s("cup_r", "head", {"cup": (rect(r - 10, 24, r + 8, 56, 8), "phones")})
    s("pad_l", "head", {"pad": (rect(-r - 3, 30, -r + 4, 50, 3), "phones_dark")})
    s("pad_r", "head", {"pad": (rect(r - 4, 30, r + 3, 50, 3), "phones_dark")})
    INSTRUMENTS_MID[category](rig)
    for side in ("l", "r"):
        s("forearm_" + side, "forearm_" + side, {"forearm": (capsule(0, -32, 0, 0, 6.5), "skin")})
        s("hand_" + side, "hand_" + side, {"hand": (oval(0, -2, 9.5, 10, 16), "skin")})
    INSTRUMENTS_FRONT[category](rig)
    ANIMATIONS[category](rig)
    return rig


MOUTH = {"melody": "o"}

PRINTS = {
    "drums": star(0, 44, 14, 0.45),
    "bass": [(-12, 58), (4, 58), (-2, 46), (12, 46), (-6, 22), (0, 38), (-14, 38)],   # a bolt
    "chords": rect(-14, 32, 14, 52, 5),
    "melody": [(0, 30), (14, 44), (14, 50), (8, 56), (0, 50), (-8, 56), (-14, 50), (-14, 44)],  # a heart
    "voice": star(0, 44, 14, 0.5, 4, 90),
}


# ---------------------------------------------------------------- setup poses (degrees)

POSES = {
    "drums": {"leg_l": -4, "leg_r": 4},
    "bass": {"leg_l": -5, "leg_r": 5},
    "chords": {"leg_l": -3, "leg_r": 3},
    "melody": {"leg_l": -5, "leg_r": 5},
    "voice": {"arm_l": -30, "forearm_l": -52, "leg_l": -6, "leg_r": 4},
}


# Hands placed on the instruments: side -> (bone, point in its space).
REACH = {
    "drums": {"l": ("torso", (-42, 24)), "r": ("torso", (42, 24))},
    "bass": {"l": ("bass", (12, 2)), "r": ("bass", (80, 0))},
    "chords": {"l": ("stand", (-30, 9)), "r": ("stand", (30, 9))},
    "melody": {"l": ("trumpet", (22, -14)), "r": ("trumpet", (44, 8))},
    "voice": {"r": ("head", (30, -18))},
}
AIM = {"voice": {"mic": 25}, "drums": {"stick_l": 58, "stick_r": -58}}


# ---------------------------------------------------------------- instruments

def _none(rig):
    pass


def _drum_bones(rig):
    rig.bone("drum", "torso", 0, 4)
    rig.bone("stick_l", "hand_l", 0, -2)
    rig.bone("stick_r", "hand_r", 0, -2)


def _drum_mid(rig):
    s = rig.slot
    s("strap", "torso", {"strap": ([(-30, 70), (-20, 76), (28, 4), (18, -2)], "inst_dark")})
    s("drum_shell", "drum", {"shell": (rect(-38, -30, 38, 6, 6), "inst")})
    s("drum_zig", "drum", {"zig": (zigzag(-36, 36, -22, -2, 5, 5), "trim")})
    s("drum_rim", "drum", {"rim": (rect(-40, -34, 40, -24, 4), "inst_dark")})
    s("drum_head", "drum", {"head": (oval(0, 6, 39, 9, 24), "drumhead")})


def _drum_front(rig):
    s = rig.slot
    for side in ("l", "r"):
        s("stick_" + side, "stick_" + side, {"stick": (capsule(0, 8, 0, -40, 2.8), "metal")})
        s("tip_" + side, "stick_" + side, {"tip": (oval(0, -40, 4.2, 4.6, 10), "white")})


def _bass_bones(rig):
    rig.bone("bass", "torso", -4, 16, 28)


def _bass_mid(rig):
    s = rig.slot
    s("bass_strap", "torso", {"strap": ([(22, 80), (30, 74), (-24, 6), (-32, 12)], "inst_dark")})
    body = []
    for i in range(28):
        a = 360.0 * i / 28
        rr = 30 + 6 * math.cos(math.radians(2 * a)) - 3 * math.cos(math.radians(3 * a + 30))
        body.append((rr * math.cos(math.radians(a)) * 1.1, rr * math.sin(math.radians(a)) * 0.9))
    s("bass_neck", "bass", {"neck": (rect(20, -5, 104, 5, 2), "inst_dark")})
    s("bass_head", "bass", {"head": (rect(100, -8, 120, 8, 4), "inst_dark")})
    s("bass_pegs", "bass", {"pegs": (comb(102, 118, 7, 9, 3, 4, 5, up=True), "metal")})
    s("bass_body", "bass", {"body": (body, "inst")})
    s("bass_guard", "bass", {"guard": (oval(-6, -6, 16, 12, 14), "inst_light")})
    s("bass_pickup", "bass", {"pickup": (rect(6, -9, 14, 9, 2), "eye")})
    s("bass_strings", "bass", {"strings": (rect(-14, -1.2, 102, 1.2), "metal")})


def _keys_bones(rig):
    rig.bone("stand", "root", 0, 108)


def _keys_back(rig):
    s = rig.slot
    s("stand_legs", "stand", {"legs": ([(-52, -104), (-40, -104), (4, -10), (40, -104), (52, -104), (6, 2),
                                        (-6, 2)], "metal_dark")})


def _keys_front(rig):
    s = rig.slot
    s("keyboard", "stand", {"body": (rect(-74, -6, 74, 24, 7), "inst")})
    s("keys_white", "stand", {"white": (rect(-66, -2, 66, 13, 2), "keys_white")})
    white = 132 / 14.0
    # white key gaps stand on a thin bottom line
    s("keys_lines", "stand", {"lines": (comb_at(-66, 66, -2, -0.8, [-66 + white * i for i in range(1, 14)], 1.2,
                                                11, up=True), "keys_black")})
    s("keys_black", "stand", {"black": (comb_at(-66, 66, 11.5, 13, [-66 + white * (o * 7 + k + 1) for o in (0, 1)
                                                                    for k in (0, 1, 3, 4, 5)], 5, 7),
                                        "keys_black")})
    s("keys_knobs", "stand", {"knobs": (rect(-68, 17, -30, 21, 2), "inst_light")})
    # the hands rest on the keys, in front of them
    s("hand_front_l", "hand_l", {"hand": (oval(0, -2, 9.5, 10, 16), "skin")})
    s("hand_front_r", "hand_r", {"hand": (oval(0, -2, 9.5, 10, 16), "skin")})


def _trumpet_bones(rig):
    rig.bone("trumpet", "head", 4, 20, 24, 1.12, 1.12)


def _trumpet_mid(rig):
    pass


def _trumpet_front(rig):
    s = rig.slot
    bell = [(58, -4), (70, -7), (80, -13), (86, -18), (88, 18), (80, 13), (70, 7), (58, 4)]
    s("tr_loop", "trumpet", {"loop": (rect(16, -16, 56, -6, 5), "inst_dark")})
    s("tr_tube", "trumpet", {"tube": (rect(-2, -3.5, 62, 3.5, 2), "inst")})
    s("tr_bell", "trumpet", {"bell": (bell, "inst")})
    s("tr_rim", "trumpet", {"rim": (rect(84, -19, 90, 19, 2), "inst_light")})
    s("tr_valves", "trumpet", {"valves": (comb(24, 48, 2, 4, 3, 4.5, 9, up=True), "inst_light")})
    s("tr_mouth", "trumpet", {"mouthpiece": (rect(-6, -5, 2, 5, 2), "metal")})
    # hands on the horn, drawn over it
    s("hand_top_l", "hand_l", {"hand": (oval(0, -2, 9.5, 10, 16), "skin")})
    s("hand_top_r", "hand_r", {"hand": (oval(0, -2, 9.5, 10, 16), "skin")})


def _mic_bones(rig):
    rig.bone("mic", "hand_r", 0, -2)


def _mic_front(rig):
    s = rig.slot
    s("mic_handle", "mic", {"handle": ([(-6, 16), (6, 16), (4.5, -22), (-4.5, -22)], "inst_dark")})
    s("mic_ring", "mic", {"ring": (rect(-8, 12, 8, 20, 2), "trim")})
    s("mic_head", "mic", {"head": (oval(0, 28, 11, 12, 18), "metal")})
    s("mic_grille", "mic", {"grille": (band(0, 28, 6, 8.5, 200, 340, 6), "metal_dark")})
    s("hand_over_mic", "hand_r", {"hand": (oval(0, -2, 9.5, 10, 16), "skin")})


INSTRUMENT_BONES = {"drums": _drum_bones, "bass": _bass_bones, "chords": _keys_bones, "melody": _trumpet_bones,
                    "voice": _mic_bones}
INSTRUMENTS_BACK = {"drums": _none, "bass": _none, "chords": _keys_back, "melody": _none, "voice": _none}
INSTRUMENTS_MID = {"drums": _drum_mid, "bass": _bass_mid, "chords": _none, "melody": _trumpet_mid, "voice": _none}
INSTRUMENTS_FRONT = {"drums": _drum_front, "bass": _none, "chords": _keys_front, "melody": _trumpet_front,
                     "voice": _mic_front}


# ---------------------------------------------------------------- animations


def _blink(duration, at):
    eye = attach([(0, "open"), (at, "closed"), (at + 0.12, "open")])
    shine = attach([(0, "shine"), (at, None), (at + 0.12, "shine")])
    return {"eye_l": {"attachment": eye}, "eye_r": {"attachment": eye},
            "shine_l": {"attachment": shine}, "shine_r": {"attachment": shine}}


def _idle(extra_bones=None):
    bones = {
        "hips": {"translate": keys2([(0, 0, 0), (1, 0, -2), (2, 0, 0)])},
        "torso": {"scale": keys2([(0, 1, 1), (1, 1.01, 1.025), (2, 1, 1)])},
        "head": {"rotate": wave(2.0, 3)},
        "arm_l": {"rotate": wave(2.0, 2, phase=90)},
        "arm_r": {"rotate": wave(2.0, -2, phase=90)},
    }
    bones.update(extra_bones or {})
    return bones


def strokes(duration, times, down, up, rest, lead=0.08, after=0.06):
    """Rotation keys of a looping stroke: at each time the value hits `down`,
    settles to `rest` just after and lifts to `up` just before the next."""
    pts = {}
    for t in times:
        for when, v in ((t - lead, up), (t, down), (t + after, rest)):
            pts[round(when % duration, 4)] = v
    ordered = sorted(pts.items())
    if ordered[0][0] > 0:
        (t0, v0), (t1, v1) = ordered[-1], ordered[0]
        span = (t1 + duration) - t0
        v = v0 + (v1 - v0) * ((duration - t0) / span)
        ordered = [(0.0, v)] + ordered
    ordered.append((duration, ordered[0][1]))
    return keys("angle", ordered)


def _groove_bar(extra_bones=None, slots=None):
    """The third verse's dance: one bar (2 s at 120) of side steps, a step out on beats 1 and 3
    with the weight over, a nod and a dip on every beat; the figure's own arm moves on top."""
    bones = {
        "hips": {"translate": keys2([(0, 0, -6), (0.25, -8, 2), (0.5, -12, -6), (0.75, -6, 2), (1.0, 0, -6),
                                     (1.25, 8, 2), (1.5, 12, -6), (1.75, 6, 2), (2.0, 0, -6)])},
        "torso": {"rotate": keys("angle", [(0, 0), (0.5, 5), (1.0, 0), (1.5, -5), (2.0, 0)])},
        "head": {"rotate": keys("angle", [(0, -6), (0.25, 4), (0.5, -6), (0.75, 4), (1.0, -6), (1.25, 4),
                                          (1.5, -6), (1.75, 4), (2.0, -6)])},
        "leg_l": {"rotate": keys("angle", [(0, 0), (0.25, -16), (0.5, -4), (1.0, 0), (2.0, 0)])},
        "shin_l": {"rotate": keys("angle", [(0, 0), (0.25, 24), (0.5, 6), (1.0, 0), (2.0, 0)])},
        "leg_r": {"rotate": keys("angle", [(0, 0), (1.0, 0), (1.25, 16), (1.5, 4), (2.0, 0)])},
        "shin_r": {"rotate": keys("angle", [(0, 0), (1.0, 0), (1.25, -24), (1.5, -6), (2.0, 0)])},
    }
    bones.update(extra_bones or {})
    if slots is None:
        slots = {"mouth": {"attachment": attach([(0, "smile"), (0.5, "open"), (0.62, "smile"), (1.5, "open"),
                                                 (1.62, "smile")])}}
    return bones, slots


def _anim_drums(rig):
    rig.animate("Idle", _idle({"stick_l": {"rotate": wave(2.0, 6, cycles=2, offset=6)},
                               "stick_r": {"rotate": wave(2.0, -6, cycles=2, offset=-6)}}), _blink(2.0, 1.3))
    # alternating strokes, a nod on every stroke
    rig.animate("Sound_1", {
        "stick_l": {"rotate": strokes(1.0, [0, 0.5], -4, 40, 10)},
        "forearm_l": {"rotate": strokes(1.0, [0, 0.5], -3, 14, 3)},
        "stick_r": {"rotate": strokes(1.0, [0.25, 0.75], 4, -40, -10)},
        "forearm_r": {"rotate": strokes(1.0, [0.25, 0.75], 3, -14, -3)},
        "hips": {"translate": keys2([(0, 0, -6), (0.125, 0, 0), (0.25, 0, -6), (0.375, 0, 0), (0.5, 0, -6),
                                     (0.625, 0, 0), (0.75, 0, -6), (0.875, 0, 0), (1, 0, -6)])},
        "head": {"rotate": keys("angle", [(0, -5), (0.25, 5), (0.5, -5), (0.75, 5), (1, -5)])},
        "leg_l": {"rotate": keys("angle", [(0, -5), (0.125, 0), (0.25, -5), (0.375, 0), (0.5, -5), (0.625, 0),
                                           (0.75, -5), (0.875, 0), (1, -5)])},
        "shin_l": {"rotate": keys("angle", [(0, 10), (0.125, 0), (0.25, 10), (0.375, 0), (0.5, 10), (0.625, 0),
                                            (0.75, 10), (0.875, 0), (1, 10)])},
        "leg_r": {"rotate": keys("angle", [(0, 5), (0.125, 0), (0.25, 5), (0.375, 0), (0.5, 5), (0.625, 0),
                                           (0.75, 5), (0.875, 0), (1, 5)])},
        "shin_r": {"rotate": keys("angle", [(0, -10), (0.125, 0), (0.25, -10), (0.375, 0), (0.5, -10),
                                            (0.625, 0), (0.75, -10), (0.875, 0), (1, -10)])},
    }, {"mouth": {"attachment": attach([(0, "smile"), (0.5, "open"), (0.62, "smile")])}})
    # both sticks together with big lifts, a hop on every beat, then a flourish
    rig.animate("Sound_2", {
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.17, -34), (0.25, 0), (0.42, -34), (0.5, 0), (0.62, -20),
                                           (0.8, -80), (0.92, -40), (1, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.17, 34), (0.25, 0), (0.42, 34), (0.5, 0), (0.62, 20),
                                           (0.8, 80), (0.92, 40), (1, 0)])},
        "stick_l": {"rotate": keys("angle", [(0, -4), (0.17, 30), (0.25, -4), (0.42, 30), (0.5, -4), (0.62, 10),
                                             (0.8, -30), (0.92, 10), (1, -4)])},
        "stick_r": {"rotate": keys("angle", [(0, 4), (0.17, -30), (0.25, 4), (0.42, -30), (0.5, 4), (0.62, -10),
                                             (0.8, 30), (0.92, -10), (1, 4)])},
        "hips": {"translate": keys2([(0, 0, -6), (0.12, 0, 8), (0.25, 0, -6), (0.37, 0, 8), (0.5, 0, -6),
                                     (0.65, 0, 14), (0.8, 0, 16), (0.9, 0, 4), (1, 0, -6)])},
        "leg_l": {"rotate": keys("angle", [(0, -6), (0.12, 0), (0.25, -6), (0.37, 0), (0.5, -6), (0.8, -12),
                                           (1, -6)])},
        "leg_r": {"rotate": keys("angle", [(0, 6), (0.12, 0), (0.25, 6), (0.37, 0), (0.5, 6), (0.8, 12),
                                           (1, 6)])},
        "shin_l": {"rotate": keys("angle", [(0, 12), (0.12, 0), (0.25, 12), (0.37, 0), (0.5, 12), (0.8, 20),
                                            (1, 12)])},
        "shin_r": {"rotate": keys("angle", [(0, -12), (0.12, 0), (0.25, -12), (0.37, 0), (0.5, -12), (0.8, -20),
                                            (1, -12)])},
        "head": {"rotate": keys("angle", [(0, -6), (0.12, 2), (0.25, -6), (0.37, 2), (0.5, -6), (0.8, 8),
                                          (1, -6)])},
    }, {"mouth": {"attachment": attach([(0, "open"), (0.12, "smile"), (0.25, "open"), (0.37, "smile"),
                                        (0.5, "open"), (0.62, "smile"), (0.72, "wide"), (0.95, "open")])},
        "eye_l": {"attachment": attach([(0, "open"), (0.72, "happy"), (0.95, "open")])},
        "eye_r": {"attachment": attach([(0, "open"), (0.72, "happy"), (0.95, "open")])},
        "shine_l": {"attachment": attach([(0, "shine"), (0.72, None), (0.95, "shine")])},
        "shine_r": {"attachment": attach([(0, "shine"), (0.72, None), (0.95, "shine")])}})

    # a bar of side steps, the sticks crossed high over the head on beats 2 and 4
    rig.animate("Sound_3", *_groove_bar({
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.5, -70), (0.62, -60), (1.0, 0), (1.5, -70), (1.62, -60),
                                           (2.0, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.5, 70), (0.62, 60), (1.0, 0), (1.5, 70), (1.62, 60), (2.0, 0)])},
        "stick_l": {"rotate": keys("angle", [(0, 10), (0.5, -30), (1.0, 10), (1.5, -30), (2.0, 10)])},
        "stick_r": {"rotate": keys("angle", [(0, -10), (0.5, 30), (1.0, -10), (1.5, 30), (2.0, -10)])},
    }))

def _anim_bass(rig):
    rig.animate("Idle", _idle({"bass": {"rotate": wave(2.0, 1.5, phase=90)}}), _blink(2.0, 0.9))
    # deep bob on every beat, plucking hand busy
    rig.animate("Sound_1", {
        "hips": {"translate": keys2([(0, 0, -12), (0.2, 0, 2), (0.25, 0, 1), (0.5, 0, -12), (0.7, 0, 2),
                                     (0.75, 0, 1), (1, 0, -12)])},
        "leg_l": {"rotate": keys("angle", [(0, -11), (0.25, 0), (0.5, -11), (0.75, 0), (1, -11)])},
        "shin_l": {"rotate": keys("angle", [(0, 22), (0.25, 0), (0.5, 22), (0.75, 0), (1, 22)])},
        "leg_r": {"rotate": keys("angle", [(0, 11), (0.25, 0), (0.5, 11), (0.75, 0), (1, 11)])},
        "shin_r": {"rotate": keys("angle", [(0, -22), (0.25, 0), (0.5, -22), (0.75, 0), (1, -22)])},
        "head": {"rotate": keys("angle", [(0, -9), (0.25, 2), (0.5, -9), (0.75, 2), (1, -9)]),
                 "translate": keys2([(0, 0, -3), (0.25, 0, 0), (0.5, 0, -3), (0.75, 0, 0), (1, 0, -3)])},
        "forearm_l": {"rotate": wave(1.0, 9, cycles=4, steps_per_cycle=4)},
        "bass": {"rotate": keys("angle", [(0, -3), (0.25, 1), (0.5, -3), (0.75, 1), (1, -3)])},
        "torso": {"rotate": keys("angle", [(0, -2), (0.25, 0), (0.5, -2), (0.75, 0), (1, -2)])},
    }, {"mouth": {"attachment": attach([(0, "closed"), (0.25, "smile"), (0.5, "closed"), (0.75, "smile")])}})
    # side to side groove with steps and the neck swung up
    rig.animate("Sound_2", {
        "hips": {"translate": wave2(2.0, 12, -4, cycles=1, cycles_y=4, phase_y=90)},
        "torso": {"rotate": wave(2.0, -7)},
        "head": {"rotate": wave(2.0, 10, phase=40)},
        "leg_l": {"rotate": keys("angle", [(0, 0), (0.25, -22), (0.5, 0), (1, 0), (2, 0)])},
        "shin_l": {"rotate": keys("angle", [(0, 0), (0.25, 30), (0.5, 0), (2, 0)])},
        "leg_r": {"rotate": keys("angle", [(0, 0), (1, 0), (1.25, 22), (1.5, 0), (2, 0)])},
        "shin_r": {"rotate": keys("angle", [(0, 0), (1, 0), (1.25, -30), (1.5, 0), (2, 0)])},
        "bass": {"rotate": keys("angle", [(0, 0), (0.5, 10), (1, 16), (1.5, 6), (2, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.5, 8), (1, 14), (1.5, 5), (2, 0)])},
        "forearm_l": {"rotate": wave(2.0, 10, cycles=8, steps_per_cycle=4)},
    }, {"mouth": {"attachment": attach([(0, "smile"), (0.9, "open"), (1.2, "smile")])},
        "eye_l": {"attachment": attach([(0, "open"), (0.9, "happy"), (1.4, "open")])},
        "eye_r": {"attachment": attach([(0, "open"), (0.9, "happy"), (1.4, "open")])},
        "shine_l": {"attachment": attach([(0, "shine"), (0.9, None), (1.4, "shine")])},
        "shine_r": {"attachment": attach([(0, "shine"), (0.9, None), (1.4, "shine")])}})

    # a bar of side steps, the neck pumped up on every beat, the plucking hand on the eighths
    rig.animate("Sound_3", *_groove_bar({
        "bass": {"rotate": keys("angle", [(0, 0), (0.2, 12), (0.5, 0), (0.7, 12), (1.0, 0), (1.2, 12), (1.5, 0),
                                          (1.7, 12), (2.0, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.2, 8), (0.5, 0), (0.7, 8), (1.0, 0), (1.2, 8), (1.5, 0),
                                           (1.7, 8), (2.0, 0)])},
        "forearm_l": {"rotate": wave(2.0, 12, cycles=8, steps_per_cycle=4)},
    }))

def _anim_chords(rig):
    rig.animate("Idle", _idle({"forearm_l": {"rotate": wave(2.0, 3)},
                               "forearm_r": {"rotate": wave(2.0, 3, phase=180)}}), _blink(2.0, 1.5))
    # slow sway over the keys, chords pressed on every beat
    rig.animate("Sound_1", {
        "torso": {"rotate": wave(2.0, 6)},
        "hips": {"translate": wave2(2.0, -5, -2, cycles=1, cycles_y=4, phase_y=90)},
        "head": {"rotate": wave(2.0, -10, phase=30)},
        "forearm_l": {"rotate": keys("angle", [(0, -8), (0.12, 4), (0.5, -8), (0.62, 4), (1, -8), (1.12, 4),
                                               (1.5, -8), (1.62, 4), (2, -8)])},
        "forearm_r": {"rotate": keys("angle", [(0, 8), (0.12, -4), (0.5, 8), (0.62, -4), (1, 8), (1.12, -4),
                                               (1.5, 8), (1.62, -4), (2, 8)])},
        "arm_l": {"rotate": wave(2.0, -4)},
        "arm_r": {"rotate": wave(2.0, -4)},
    }, {"mouth": {"attachment": attach([(0, "smile"), (1.0, "closed"), (1.5, "smile")])},
        "eye_l": {"attachment": attach([(0, "happy"), (0.8, "open")])},
        "eye_r": {"attachment": attach([(0, "happy"), (0.8, "open")])},
        "shine_l": {"attachment": attach([(0, None), (0.8, "shine")])},
        "shine_r": {"attachment": attach([(0, None), (0.8, "shine")])}})
    # head bangs on the beat, hands hammering stabs
    rig.animate("Sound_2", {
        "head": {"rotate": keys("angle", [(0, 0), (0.12, -14), (0.25, 10), (0.37, -14), (0.5, 0), (0.62, -14),
                                          (0.75, 10), (0.87, -14), (1, 0)])},
        "torso": {"rotate": keys("angle", [(0, 3), (0.25, -3), (0.5, 3), (0.75, -3), (1, 3)])},
        "hips": {"translate": keys2([(0, 0, -6), (0.12, 0, 3), (0.25, 0, -6), (0.37, 0, 3), (0.5, 0, -6),
                                     (0.62, 0, 3), (0.75, 0, -6), (0.87, 0, 3), (1, 0, -6)])},
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.18, -22), (0.25, 0), (0.68, -22), (0.75, 0), (1, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.43, 22), (0.5, 0), (0.93, 22), (1, 0)])},
        "forearm_l": {"rotate": keys("angle", [(0, 0), (0.18, 20), (0.25, 0), (0.68, 20), (0.75, 0), (1, 0)])},
        "forearm_r": {"rotate": keys("angle", [(0, 0), (0.43, -20), (0.5, 0), (0.93, -20), (1, 0)])},
    }, {"mouth": {"attachment": attach([(0, "open"), (0.25, "wide"), (0.5, "open"), (0.75, "wide")])}})

    # a bar of side steps over the keys, the hands rolling along them on the eighths
    rig.animate("Sound_3", *_groove_bar({
        "forearm_l": {"rotate": wave(2.0, 10, cycles=8, steps_per_cycle=4)},
        "forearm_r": {"rotate": wave(2.0, -10, cycles=8, steps_per_cycle=4, phase=90)},
        "arm_l": {"rotate": keys("angle", [(0, 0), (1.0, -10), (2.0, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (1.0, -10), (2.0, 0)])},
    }))

def _anim_melody(rig):
    rig.animate("Idle", _idle({"trumpet": {"rotate": wave(2.0, 2)}}), _blink(2.0, 1.1))
    # hops on the off-beats, the horn tipping up with each
    rig.animate("Sound_1", {
        "hips": {"translate": keys2([(0, 0, -4), (0.12, 0, 10), (0.25, 0, 14), (0.38, 0, 6), (0.5, 0, -4),
                                     (0.62, 0, 10), (0.75, 0, 14), (0.88, 0, 6), (1, 0, -4)])},
        "leg_l": {"rotate": keys("angle", [(0, -6), (0.25, 4), (0.5, -6), (0.75, 4), (1, -6)])},
        "shin_l": {"rotate": keys("angle", [(0, 12), (0.25, -2), (0.5, 12), (0.75, -2), (1, 12)])},
        "leg_r": {"rotate": keys("angle", [(0, 6), (0.25, -4), (0.5, 6), (0.75, -4), (1, 6)])},
        "shin_r": {"rotate": keys("angle", [(0, -12), (0.25, 2), (0.5, -12), (0.75, 2), (1, -12)])},
        "head": {"rotate": keys("angle", [(0, -3), (0.25, 8), (0.5, -3), (0.75, 8), (1, -3)])},
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.25, 6), (0.5, 0), (0.75, 6), (1, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.25, 8), (0.5, 0), (0.75, 8), (1, 0)])},
    })
    # a big kick-jump, horn raised to the sky, then a wiggle down
    rig.animate("Sound_2", {
        "hips": {"translate": keys2([(0, 0, 0), (0.25, 0, -8), (0.5, 0, 26), (0.75, 0, 10), (1, 0, 0),
                                     (1.25, -8, 4), (1.5, 0, 0), (1.75, 8, 4), (2, 0, 0)])},
        "leg_r": {"rotate": keys("angle", [(0, 0), (0.25, 0), (0.5, 48), (0.75, 10), (1, 0), (2, 0)])},
        "shin_r": {"rotate": keys("angle", [(0, 0), (0.25, -10), (0.5, -20), (0.75, 0), (1, 0), (2, 0)])},
        "leg_l": {"rotate": keys("angle", [(0, 0), (0.25, -6), (0.5, -10), (0.75, 0), (2, 0)])},
        "shin_l": {"rotate": keys("angle", [(0, 0), (0.25, 14), (0.5, 6), (0.75, 0), (2, 0)])},
        "torso": {"rotate": keys("angle", [(0, 0), (0.5, 6), (1, 8), (1.25, 2), (1.5, -4), (1.75, 2), (2, 0)])},
        "head": {"rotate": keys("angle", [(0, 0), (0.5, 12), (1, 16), (1.25, 6), (1.5, 0), (1.75, 6), (2, 0)])},
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.5, 10), (1, 14), (1.5, 0), (2, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.5, 14), (1, 20), (1.5, 0), (2, 0)])},
    }, {"eye_l": {"attachment": attach([(0, "open"), (0.4, "happy"), (1.2, "open")])},
        "eye_r": {"attachment": attach([(0, "open"), (0.4, "happy"), (1.2, "open")])},
        "shine_l": {"attachment": attach([(0, "shine"), (0.4, None), (1.2, "shine")])},
        "shine_r": {"attachment": attach([(0, "shine"), (0.4, None), (1.2, "shine")])}})

    # a bar of side steps, the horn swung from side to side with each step
    rig.animate("Sound_3", *_groove_bar({
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.5, 12), (1.0, 0), (1.5, -8), (2.0, 0)])},
        "arm_r": {"rotate": keys("angle", [(0, 0), (0.5, 16), (1.0, 0), (1.5, -6), (2.0, 0)])},
        "trumpet": {"rotate": keys("angle", [(0, 0), (0.5, 10), (1.0, 0), (1.5, -10), (2.0, 0)])},
    }, {}))

def _anim_voice(rig):
    rig.animate("Idle", _idle({"forearm_l": {"rotate": wave(2.0, 5)}}), _blink(2.0, 1.2))
    # singing: mouth on every eighth, free hand keeping time
    rig.animate("Sound_1", {
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.25, -30), (0.5, 0), (0.75, -30), (1, 0)])},
        "forearm_l": {"rotate": keys("angle", [(0, 0), (0.25, -20), (0.5, 0), (0.75, -20), (1, 0)])},
        "head": {"rotate": keys("angle", [(0, 5), (0.5, -5), (1, 5)])},
        "hips": {"translate": wave2(1.0, 5, -3, cycles=1, cycles_y=2, phase_y=90)},
        "torso": {"rotate": wave(1.0, -3)},
        "leg_l": {"rotate": wave(1.0, 4)},
        "leg_r": {"rotate": wave(1.0, 4)},
    }, {"mouth": {"attachment": attach([(0, "open"), (0.18, "smile"), (0.25, "open"), (0.43, "smile"),
                                        (0.5, "wide"), (0.68, "smile"), (0.75, "open"), (0.93, "smile")])},
        "tongue": {"attachment": attach([(0, None), (0.5, "tongue"), (0.68, None)])}})
    # a long held note: leaning back, free arm flung up, eyes shut with joy
    rig.animate("Sound_2", {
        "torso": {"rotate": keys("angle", [(0, 0), (0.4, 8), (1.4, 10), (1.8, 0), (2, 0)])},
        "head": {"rotate": keys("angle", [(0, 0), (0.4, 10), (1.4, 14), (1.8, 0), (2, 0)])},
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.4, -95), (1.0, -105), (1.4, -95), (1.8, 0), (2, 0)])},
        "forearm_l": {"rotate": keys("angle", [(0, 0), (0.4, 40), (1.0, 50), (1.4, 40), (1.8, 0), (2, 0)])},
        "hips": {"translate": keys2([(0, 0, 0), (0.4, 0, 4), (1.0, 0, 6), (1.4, 0, 4), (1.8, 0, -4), (2, 0, 0)])},
        "leg_l": {"rotate": keys("angle", [(0, 0), (0.4, -6), (1.8, 0), (2, 0)])},
    }, {"mouth": {"attachment": attach([(0, "open"), (0.3, "wide"), (1.5, "open"), (1.8, "smile")])},
        "tongue": {"attachment": attach([(0, None), (0.3, "tongue"), (1.5, None)])},
        "eye_l": {"attachment": attach([(0, "open"), (0.3, "happy"), (1.6, "open")])},
        "eye_r": {"attachment": attach([(0, "open"), (0.3, "happy"), (1.6, "open")])},
        "shine_l": {"attachment": attach([(0, "shine"), (0.3, None), (1.6, "shine")])},
        "shine_r": {"attachment": attach([(0, "shine"), (0.3, None), (1.6, "shine")])}})

    # a bar of side steps, the free arm pointing out to the crowd on beats 1 and 3
    rig.animate("Sound_3", *_groove_bar({
        "arm_l": {"rotate": keys("angle", [(0, 0), (0.12, -80), (0.5, -70), (0.9, 0), (1.0, 0), (1.12, -80),
                                           (1.5, -70), (1.9, 0), (2.0, 0)])},
        "forearm_l": {"rotate": keys("angle", [(0, 0), (0.12, 20), (0.5, 10), (0.9, 0), (1.12, 20), (1.5, 10),
                                               (1.9, 0), (2.0, 0)])},
    }))

ANIMATIONS = {"drums": _anim_drums, "bass": _anim_bass, "chords": _anim_chords, "melody": _anim_melody,
              "voice": _anim_voice}

SKINS = ["default", "pop", "hiphop", "electro"]

# Shop outfits (shirt, trim, pants, shoes) and headset colours; the menu art draws their cards from the same table.
SHOP_OUTFITS = {
    "outfit_denim": ("#3f6fb5", "#ffffff", "#24365e", "#f4f1ee"),
    "outfit_neon": ("#1fe5ff", "#ff2ed1", "#1b1f4a", "#ff2ed1"),
    "outfit_gold": ("#ffc229", "#7a3cc8", "#3a1458", "#ffc229"),
    "outfit_tiger": ("#ff7f32", "#2a1a10", "#2a1a10", "#ffffff"),
    "outfit_royal": ("#7a3cc8", "#ffc229", "#2a1450", "#ffc229"),
    "outfit_space": ("#e9edf5", "#ff5a5f", "#8f94a8", "#e9edf5"),
    "outfit_party": ("#ff3e86", "#4dffc3", "#3a1458", "#4dffc3"),
}
SHOP_PHONES = {
    "phones_gold": "#ffc229",
    "phones_mint": "#4dffc3",
    "phones_fire": "#ff5a1f",
    "phones_ice": "#bfe9ff",
}
OUTFIT_ROLES = {"shirt", "shirt_dark", "trim", "pants", "pants_dark", "shoes", "sole"}
PHONES_ROLES = {"phones", "phones_dark"}


# ---------------------------------------------------------------- stills


def _ground(doc, colour="#000000", opacity=0.28):
    return ellipse(ORIGIN[0], ORIGIN[1] - 7, 64, 10, fill=colour, opacity=opacity, filter=doc.blur(3))


def idle_sprite(category, skin="default", look=1):
    rig = build(category, look)
    doc = Doc(SPRITE_W, SPRITE_H, "The %s performer waiting for its loop to start." % category)
    doc.add(_ground(doc))
    doc.add(*rig.draw(colours_for(category, skin, look), *ORIGIN, hide=("shadow",)))
    return doc


def _muted_badge(doc, cx, cy):
    return group([
        circle(cx, cy + 2, 25, fill="#000000", opacity=0.25, filter=doc.blur(2)),
        circle(cx, cy, 24, fill="#ffffff"),
        circle(cx, cy, 20, fill="#e5485b"),
        path("M%s %s h7 l9 -8 v24 l-9 -8 h-7 z" % (fmt(cx - 14), fmt(cy - 4)), fill="#ffffff"),
        path(line_path([(cx + 5, cy - 6), (cx + 14, cy + 4)]) + " " + line_path([(cx + 14, cy - 6), (cx + 5, cy + 4)]),
             fill="none", stroke="#ffffff", stroke_width=3.5, stroke_linecap="round"),
    ])


def inactive_sprite(category, skin="default", look=1):
    rig = build(category, look)
    doc = Doc(SPRITE_W, SPRITE_H, "The %s performer muted: greyed, eyes closed." % category)
    doc.add(_ground(doc, opacity=0.18))
    swap = {"eye_l": "closed", "eye_r": "closed", "shine_l": None, "shine_r": None, "mouth": "closed"}
    slump = {"head": {"angle": -6, "y": -2}, "arm_l": {"angle": 4}, "arm_r": {"angle": -4}, "hips": {"y": -2}}
    grey = lambda c: muted(c, 0.78, 0.8)
    doc.add(group(rig.draw(colours_for(category, skin, look), *ORIGIN, swap=swap, overrides=slump, recolour=grey,
                           hide=("shadow", "blush_l", "blush_r"))))
    doc.add(_muted_badge(doc, 182, 40))
    return doc


def _silhouette_d():
    """Outline of a standing figure (head, body, arms, legs) in sprite space, the performers' size."""
    return ("M110 90 a44 44 0 1 1 -0.1 0 Z "
            "M80 178 L140 178 Q154 178 156 192 L164 250 Q165 262 154 262 Q146 262 145 252 L143 238 L142 262 "
            "L140 346 Q140 354 131 354 L123 354 Q115 354 115 346 L114 270 L106 270 L105 346 Q105 354 97 354 "
            "L89 354 Q80 354 80 346 L78 262 L77 238 L75 252 Q74 262 66 262 Q55 262 56 250 L64 192 Q66 178 80 178 Z")


def empty_sprite():
    doc = Doc(SPRITE_W, SPRITE_H, "An empty performer slot: a dashed figure on a stage disc, ready for a tile.")
    disc = doc.linear([(0, "#ffffff", 0.55), (1, "#ffffff", 0.2)])
    doc.add(ellipse(110, 344, 96, 16, fill="#000000", opacity=0.25, filter=doc.blur(3)))
    doc.add(ellipse(110, 338, 96, 17, fill=disc))
    doc.add(ellipse(110, 338, 96, 17, fill="none", stroke="#ffffff", stroke_width=3.0, opacity=0.8))
    doc.add(path(_silhouette_d(), fill="#ffffff", opacity=0.16))
    doc.add(path(_silhouette_d(), fill="none", stroke="#ffffff", stroke_width=5.0, stroke_dasharray="14 10",
                 stroke_linecap="round", stroke_linejoin="round", opacity=0.9))
    # a plus in a circle on the chest: "drop here"
    doc.add(circle(110, 220, 22, fill="#ffffff", opacity=0.9),
            path("M110 208 V232 M98 220 H122", fill="none", stroke="#7a6f9a", stroke_width=6.0,
                 stroke_linecap="round"))
    return doc


def highlight_sprite():
    doc = Doc(SPRITE_W, SPRITE_H, "A performer slot lit up while a tile is dragged over it.")
    glow = doc.glow(8)
    doc.add(ellipse(110, 338, 104, 22, fill="#fff27a", opacity=0.5, filter=doc.blur(8)))
    doc.add(ellipse(110, 338, 96, 17, fill=doc.linear([(0, "#fff7b0"), (1, "#ffd84a")])))
    doc.add(ellipse(110, 338, 96, 17, fill="none", stroke="#ffffff", stroke_width=4.0))
    beam = doc.linear([(0, "#fff7b0", 0.0), (1, "#fff7b0", 0.45)])
    doc.add(path("M40 338 L70 20 L150 20 L180 338 Z", fill=beam))
    doc.add(path(_silhouette_d(), fill="#fff7b0", opacity=0.35))
    doc.add(path(_silhouette_d(), fill="none", stroke="#fff27a", stroke_width=8.0, stroke_linejoin="round",
                 filter=glow))
    doc.add(path(_silhouette_d(), fill="none", stroke="#ffffff", stroke_width=4.0, stroke_linejoin="round"))
    doc.add(circle(110, 220, 24, fill="#ffffff"),
            path("M110 234 V206 M99 223 L110 234 L121 223", fill="none", stroke="#ff9d2e", stroke_width=6.0,
                 stroke_linecap="round", stroke_linejoin="round"))
    return doc


GLOW_W, GLOW_H = 330, 400


def drop_glow_sprite():
    """The halo behind a slot that a dragged tile hovers over: wider than the performer, so it
    shows round the drag copy that covers the slot itself."""
    doc = Doc(GLOW_W, GLOW_H, "A warm halo behind a performer slot while a tile hovers over it.")
    cx, cy = GLOW_W / 2, GLOW_H / 2
    doc.add(doc.soft(cx, cy, GLOW_W / 2, GLOW_H / 2, "#ffc21f", opacity=0.95, core=0.5))
    doc.add(doc.soft(cx, cy, GLOW_W * 0.36, GLOW_H * 0.4, "#fff6b8", opacity=0.9, core=0.3))
    ring = doc.radial([(0, "#ffffff", 0.0), (0.8, "#ffffff", 0.0), (0.87, "#ffffff", 1.0), (0.95, "#ffe45c", 0.0)])
    doc.add(ellipse(cx, cy, GLOW_W / 2 - 4, GLOW_H / 2 - 4, fill=ring))
    return doc


def write_all(content):
    sprites = os.path.join(content, "sprites", "performer")
    for category in CATEGORIES:
        rig = build(category)
        skins = {skin: colours_for(category, skin) for skin in SKINS}
        layers = {}
        # The shop's outfits and headsets, worn over the theme's skin (content/items.json names them).
        for name, (shirt, trim, pants, shoes) in SHOP_OUTFITS.items():
            c = colours_for(category, "default")
            c.update(shirt=shirt, shirt_dark=darken(shirt, 0.18), trim=trim, pants=pants,
                     pants_dark=darken(pants, 0.2), shoes=shoes, sole="#f4f1ee" if shoes != "#ffffff" else "#c9c9d6")
            skins[name] = c
            layers[name] = OUTFIT_ROLES
        for name, phones in SHOP_PHONES.items():
            c = colours_for(category, "default")
            c.update(phones=phones, phones_dark=darken(phones, 0.3))
            skins[name] = c
            layers[name] = PHONES_ROLES
        # The looks, worn over the theme's skin: their own skin tone and hair (shape and colour).
        geometry = {}
        for look in range(1, LOOK_COUNT + 1):
            name = "look_%d" % look
            skins[name] = colours_for(category, "default", look)
            layers[name] = LOOK_ROLES
            geometry[name] = build(category, look)
        with open(os.path.join(content, "skeletons", category + ".json"), "w") as f:
            f.write(rig.to_json(skins, layers, geometry))
        idle_sprite(category).write(os.path.join(sprites, "idle_%s.svg" % category))
        inactive_sprite(category).write(os.path.join(sprites, "inactive_%s.svg" % category))
        # Per theme and look: sprites/performer/<theme>/idle_<category>_<look>.svg (and inactive_).
        for theme in SKINS[1:]:
            folder = os.path.join(sprites, theme)
            os.makedirs(folder, exist_ok=True)
            for look in range(1, LOOK_COUNT + 1):
                idle_sprite(category, theme, look).write(os.path.join(folder, "idle_%s_%d.svg" % (category, look)))
                inactive_sprite(category, theme, look).write(
                    os.path.join(folder, "inactive_%s_%d.svg" % (category, look)))
    empty_sprite().write(os.path.join(sprites, "empty.svg"))
    highlight_sprite().write(os.path.join(sprites, "highlight.svg"))
    drop_glow_sprite().write(os.path.join(sprites, "drop_glow.svg"))
