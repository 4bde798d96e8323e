"""Art of the screens around the stage: level pictures (sprites/levels/), shop
cards of the outfits and headsets (sprites/shop/) and the menu's controls and
marks (sprites/ui/). The outfit colours are the performers' own
(performers.SHOP_OUTFITS, SHOP_PHONES), so a card looks like what the stage wears;
the cards of the stage outfit and the classic headset show the clothes and
headphones of the shop's preview, the voice performer (PREVIEW), as it wears them
with nothing bought. The shirt and the headset's cup carry ids ("shirt", "cup"), so a
test can hold each card to what the preview wears."""

import math
import os

from palettes import OUTFIT, PALETTE, THEMES
from performers import SHOP_OUTFITS, SHOP_PHONES
from svgkit import Doc, circle, darken, ellipse, fmt, group, lighten, path, poly, rrect, soft_shadow, text_path

INK = "#3a1458"
PREVIEW = OUTFIT["default"]["voice"]  # shirt, trim, pants, shoes, headphones, instrument
LEVELS = 20

# Card art of each shop item, in content/items.json order: (file, outfit or phones key, caption).
SKIN_CARDS = [("skin_0", None, "STAGE"), ("skin_1", "outfit_denim", "DENIM"), ("skin_2", "outfit_neon", "NEON"),
              ("skin_3", "outfit_gold", "GOLD"), ("skin_4", "outfit_tiger", "TIGER"),
              ("skin_5", "outfit_royal", "ROYAL"), ("skin_6", "outfit_space", "SOON"),
              ("skin_7", "outfit_party", "PARTY")]
HEADSET_CARDS = [("headset_0", None, "CLASSIC"), ("headset_1", "phones_gold", "GOLD"),
                 ("headset_2", "phones_mint", "MINT"), ("headset_3", "phones_fire", "FIRE"),
                 ("headset_4", "phones_ice", "ICE")]


def _star_points(cx, cy, r, inner=0.45, points=5):
    out = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(i * 180.0 / points - 90)
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return out


# ---------------------------------------------------------------- levels


def level_picture(n):
    theme = THEMES[(n - 1) % len(THEMES)]
    pal = PALETTE[theme]
    doc = Doc(300, 300, "Picture of level %d (theme %s)." % (n, theme))
    sky = doc.linear([(0, pal["sky"][0]), (0.6, pal["sky"][1]), (1, pal["sky"][2])])
    doc.add(rrect(6, 6, 288, 288, 40, fill=sky))
    clip = doc.clip(rrect(6, 6, 288, 288, 40))
    motif = []
    colours = [pal["drums"], pal["bass"], pal["chords"], pal["melody"], pal["voice"]]
    kind = (n - 1) // len(THEMES) % 4
    for i in range(7):
        c = colours[(i + n) % 5]
        if kind == 0:      # rings
            motif.append(circle(150, 190, 150 - 20 * i, fill="none", stroke=c, stroke_width=9.0, opacity=0.55))
        elif kind == 1:    # equaliser bars
            h = 40 + ((i * 37 + n * 23) % 120)
            motif.append(rrect(24 + i * 38, 250 - h, 26, h, 10, fill=c, opacity=0.8))
        elif kind == 2:    # rays
            a0, a1 = math.radians(i * 51.4 + n * 7), math.radians(i * 51.4 + 22 + n * 7)
            motif.append(poly([(150, 170), (150 + 260 * math.cos(a0), 170 + 260 * math.sin(a0)),
                               (150 + 260 * math.cos(a1), 170 + 260 * math.sin(a1))], fill=c, opacity=0.45))
        else:              # stars
            motif.append(poly(_star_points(40 + (i * 83 + n * 29) % 220, 50 + (i * 57 + n * 13) % 170,
                                           14 + i % 3 * 6), fill=c, opacity=0.85))
    doc.add(group(motif, clip_path=clip))
    doc.add(rrect(6, 6, 288, 288, 40, fill="none", stroke="#ffffff", stroke_width=6.0, opacity=0.7))
    doc.add(circle(150, 150, 62, fill=INK, opacity=0.35))
    doc.add(text_path(str(n), 150, 182, 64, stroke=pal["light"], anchor="middle", weight=1.6))
    return doc


# ---------------------------------------------------------------- shop cards


def _bust(doc, shirt, trim, phones, cx=120, base=228):
    parts = [
        rrect(cx - 70, base - 80, 140, 100, 44, fill=shirt, id="shirt"),
        path("M %s %s Q %s %s %s %s" % (fmt(cx - 40), fmt(base - 78), fmt(cx), fmt(base - 40), fmt(cx + 40),
                                          fmt(base - 78)), fill="none", stroke=trim, stroke_width=12.0,
             stroke_linecap="round"),
        rrect(cx - 16, base - 112, 32, 40, 12, fill="#e0ac69"),
        circle(cx, base - 146, 50, fill="#e0ac69"),
        path("M %s %s Q %s %s %s %s Z" % (fmt(cx - 52), fmt(base - 150), fmt(cx), fmt(base - 232), fmt(cx + 52),
                                            fmt(base - 150)), fill="#3b2414"),
        circle(cx - 18, base - 142, 6, fill="#2a1f2d"), circle(cx + 18, base - 142, 6, fill="#2a1f2d"),
        path("M %s %s Q %s %s %s %s" % (fmt(cx - 14), fmt(base - 120), fmt(cx), fmt(base - 110), fmt(cx + 14),
                                          fmt(base - 120)), fill="none", stroke="#8a2438", stroke_width=5.0,
             stroke_linecap="round"),
    ]
    parts += _phones(cx, base - 150, 58, phones)
    doc.add(group(parts))


def _phones(cx, cy, r, colour, cup_id=None):
    dark = darken(colour, 0.3)
    cup = {"id": cup_id} if cup_id else {}
    return [
        path("M %s %s A %s %s 0 0 1 %s %s" % (fmt(cx - r), fmt(cy), fmt(r), fmt(r), fmt(cx + r), fmt(cy)),
             fill="none", stroke=dark, stroke_width=12.0, stroke_linecap="round"),
        rrect(cx - r - 14, cy - 18, 28, 44, 12, fill=colour, **cup),
        rrect(cx + r - 14, cy - 18, 28, 44, 12, fill=colour),
        rrect(cx - r - 6, cy - 10, 8, 28, 4, fill=dark), rrect(cx + r - 2, cy - 10, 8, 28, 4, fill=dark),
    ]


def _card_back(doc, colour):
    doc.add(circle(120, 116, 104, fill=doc.radial([(0, lighten(colour, 0.55)), (1, colour)])))


def skin_card(key, caption):
    doc = Doc(240, 240, "Shop card of the outfit %s." % caption.lower())
    if key is None:
        shirt, trim = PREVIEW[0], PREVIEW[1]
    else:
        shirt, trim = SHOP_OUTFITS[key][0], SHOP_OUTFITS[key][1]
    _card_back(doc, lighten(shirt, 0.3))
    _bust(doc, shirt, trim, "#263238")
    if caption == "SOON":
        doc.add(rrect(0, 0, 240, 240, 30, fill="#1c0d33", opacity=0.55))
        doc.add(rrect(20, 92, 200, 56, 20, fill="#ffc229"))
        doc.add(text_path("SOON", 120, 134, 34, stroke=INK, anchor="middle", weight=1.4))
    return doc


def headset_card(key, caption):
    doc = Doc(240, 240, "Shop card of the headset %s." % caption.lower())
    colour = PREVIEW[4] if key is None else SHOP_PHONES[key]
    _card_back(doc, lighten(colour, 0.45))
    doc.add(group(_phones(120, 130, 66, colour, cup_id="cup")))
    doc.add(path("M 54 130 A 66 66 0 0 1 186 130", fill="none", stroke="#ffffff", stroke_width=4.0, opacity=0.5))
    return doc


# ---------------------------------------------------------------- controls and marks


def _round(doc, size, face, rim):
    c = size / 2
    doc.add(circle(c, c + 6, c - 6, fill="#000000", opacity=0.25, filter=doc.blur(3)))
    doc.add(circle(c, c + 4, c - 6, fill=rim))
    doc.add(circle(c, c, c - 6, fill=doc.linear([(0, lighten(face, 0.25)), (1, face)])))


def icon_button(kind):
    doc = Doc(160, 160, "Home-screen button: %s." % kind)
    _round(doc, 160, {"shop": "#ff3e86", "levels": "#ffb624", "settings": "#7a3cc8"}[kind], INK)
    w = dict(fill="none", stroke="#ffffff", stroke_width=10.0, stroke_linecap="round", stroke_linejoin="round")
    if kind == "shop":
        doc.add(rrect(44, 62, 72, 58, 12, fill="#ffffff"))
        doc.add(path("M 60 66 V 54 Q 60 38 80 38 Q 100 38 100 54 V 66", **w))
        doc.add(circle(80, 90, 9, fill="#ff3e86"))
    elif kind == "levels":
        for i in range(3):
            for j in range(3):
                doc.add(rrect(42 + i * 27, 42 + j * 27, 20, 20, 5, fill="#ffffff"))
    else:
        teeth = []
        for i in range(8):
            a = math.radians(i * 45)
            teeth.append(rrect(74 + 36 * math.cos(a), 70 + 36 * math.sin(a), 12, 20, 3, fill="#ffffff",
                               transform="rotate(%s %s %s)" % (fmt(i * 45 + 90), fmt(80 + 36 * math.cos(a)),
                                                               fmt(80 + 36 * math.sin(a)))))
        doc.add(*teeth)
        doc.add(circle(80, 80, 30, fill="#ffffff"), circle(80, 80, 13, fill="#7a3cc8"))
    return doc


def star(filled):
    doc = Doc(140, 140, "A %s rating star." % ("filled" if filled else "empty"))
    pts = _star_points(70, 74, 62)
    if filled:
        doc.add(poly(pts, fill=doc.linear([(0, "#ffe27a"), (1, "#ffb800")]), stroke="#e59a00", stroke_width=6.0,
                     stroke_linejoin="round"))
        doc.add(ellipse(52, 52, 14, 7, fill="#ffffff", opacity=0.6, transform="rotate(-30 52 52)"))
    else:
        doc.add(poly(pts, fill="#d8cce8", stroke="#b3a2cc", stroke_width=6.0, stroke_linejoin="round"))
    return doc


def check():
    doc = Doc(100, 100, "A check mark: done.")
    doc.add(circle(50, 50, 44, fill="#2fbf71"), circle(50, 50, 44, fill="none", stroke="#ffffff", stroke_width=6.0))
    doc.add(path("M 28 52 L 44 67 L 73 35", fill="none", stroke="#ffffff", stroke_width=11.0,
                 stroke_linecap="round", stroke_linejoin="round"))
    return doc


def current():
    doc = Doc(100, 100, "The current mark: play here.")
    doc.add(circle(50, 50, 44, fill="#ff3e86"), circle(50, 50, 44, fill="none", stroke="#ffffff", stroke_width=6.0))
    doc.add(poly([(40, 30), (40, 70), (72, 50)], fill="#ffffff", stroke="#ffffff", stroke_width=6.0,
                 stroke_linejoin="round"))
    return doc


def video():
    doc = Doc(120, 120, "Watch a video.")
    doc.add(rrect(10, 24, 100, 72, 16, fill="#e5485b"), rrect(10, 24, 100, 72, 16, fill="none", stroke="#ffffff",
                                                             stroke_width=5.0))
    doc.add(poly([(48, 42), (48, 78), (80, 60)], fill="#ffffff", stroke="#ffffff", stroke_width=4.0,
                 stroke_linejoin="round"))
    return doc


def close():
    doc = Doc(110, 110, "Close.")
    _round(doc, 110, "#e5485b", INK)
    doc.add(path("M 36 36 L 74 74 M 74 36 L 36 74", fill="none", stroke="#ffffff", stroke_width=12.0,
                 stroke_linecap="round"))
    return doc


def switch(on):
    doc = Doc(200, 100, "A switch, %s." % ("on" if on else "off"))
    doc.add(rrect(6, 14, 188, 76, 38, fill="#2fbf71" if on else "#9a8fb0"))
    doc.add(rrect(6, 10, 188, 76, 38, fill=lighten("#2fbf71" if on else "#9a8fb0", 0.15)))
    x = 144 if on else 56
    doc.add(circle(x, 52, 32, fill="#000000", opacity=0.2), circle(x, 48, 32, fill="#ffffff"))
    return doc


def card():
    doc = Doc(300, 420, "Background of a shop or day card.")
    doc.add(soft_shadow(10, 16, 280, 396, 36, 8, 0.25))
    doc.add(rrect(8, 10, 284, 400, 36, fill="#c9b6e4"))
    doc.add(rrect(8, 6, 284, 400, 36, fill=doc.linear([(0, "#ffffff"), (1, "#f1e8fb")])))
    return doc


def tab():
    doc = Doc(400, 120, "A tab of the shop.")
    doc.add(rrect(6, 10, 388, 104, 40, fill=INK))
    doc.add(rrect(6, 4, 388, 104, 40, fill=doc.linear([(0, "#ffb624"), (1, "#ff7f32")])))
    return doc


def write_all(content):
    levels = os.path.join(content, "sprites", "levels")
    shop = os.path.join(content, "sprites", "shop")
    ui = os.path.join(content, "sprites", "ui")
    for d in (levels, shop):
        os.makedirs(d, exist_ok=True)
    for n in range(1, LEVELS + 1):
        level_picture(n).write(os.path.join(levels, "level_%02d.svg" % n))
    for name, key, caption in SKIN_CARDS:
        skin_card(key, caption).write(os.path.join(shop, name + ".svg"))
    for name, key, caption in HEADSET_CARDS:
        headset_card(key, caption).write(os.path.join(shop, name + ".svg"))
    for kind in ("shop", "levels", "settings"):
        icon_button(kind).write(os.path.join(ui, kind + ".svg"))
    star(True).write(os.path.join(ui, "star.svg"))
    star(False).write(os.path.join(ui, "star_empty.svg"))
    check().write(os.path.join(ui, "check.svg"))
    current().write(os.path.join(ui, "current.svg"))
    video().write(os.path.join(ui, "video.svg"))
    close().write(os.path.join(ui, "close.svg"))
    switch(True).write(os.path.join(ui, "switch_on.svg"))
    switch(False).write(os.path.join(ui, "switch_off.svg"))
    card().write(os.path.join(ui, "card.svg"))
    tab().write(os.path.join(ui, "tab.svg"))
