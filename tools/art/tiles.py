"""Beat tiles: a rounded square in the theme palette with the loop's glyph and name."""

from glyphs import glyph_for
from palettes import PALETTE, TILE_TINT
from svgkit import Doc, circle, darken, fmt, group, lighten, mix, muted, rrect, soft_shadow, text_path

SIZE = 180


def _flat_tile(doc, base, pal, off):
    c = (lambda x: muted(x)) if off else (lambda x: x)
    face = doc.linear([(0, c(lighten(base, 0.22))), (1, c(base))])
    doc.add(soft_shadow(16, 18, 148, 150, 36, 10, 0.3 if not off else 0.18))
    doc.add(rrect(10, 12, 160, 158, 36, fill=c(darken(base, 0.28))))
    doc.add(rrect(10, 6, 160, 156, 36, fill=face))
    doc.add(rrect(10, 6, 160, 156, 36, fill=doc.linear([(0, "#ffffff", 0.28), (0.3, "#ffffff", 0.0)])))
    doc.add(circle(90, 76, 52, fill="#ffffff", opacity=0.13 if not off else 0.07))
    glyph_pal = {"ink": c("#ffffff"), "shade": c(lighten(base, 0.55)), "detail": c(darken(base, 0.45)),
                 "accent": c(pal["accent"]) if base != pal["accent"] else c(pal["light"])}
    shadow_pal = {k: c(darken(base, 0.55)) for k in glyph_pal}
    return glyph_pal, shadow_pal, c("#ffffff"), c(darken(base, 0.35))


def _neon_tile(doc, base, pal, off):
    c = (lambda x: muted(x, 0.85, 0.62, lift=4)) if off else (lambda x: x)
    face = doc.linear([(0, c("#1a2156")), (1, c("#0b0f2e"))])
    doc.add(soft_shadow(16, 18, 148, 150, 36, 10, 0.45))
    doc.add(rrect(10, 12, 160, 158, 36, fill=c("#05071a")))
    doc.add(rrect(10, 6, 160, 156, 36, fill=face))
    if not off:
        doc.add(rrect(15, 11, 150, 146, 31, fill="none", stroke=c(base), stroke_width=12.0, opacity=0.25))
    doc.add(rrect(15, 11, 150, 146, 31, fill="none", stroke=c(base), stroke_width=4.0))
    doc.add(circle(90, 76, 56, fill=doc.radial([(0, c(base), 0.35), (1, c(base), 0.0)])))
    glyph_pal = {"ink": c(base), "shade": c(mix(base, "#ffffff", 0.55)), "detail": c("#0b0f2e"),
                 "accent": c(pal["accent"] if base != pal["accent"] else "#1fe5ff")}
    return glyph_pal, None, c(lighten(base, 0.35)), None


def tile(theme, name, instrument, category, off=False):
    pal = PALETTE[theme]
    base = TILE_TINT[theme][category]
    doc = Doc(SIZE, SIZE, "Beat tile '%s' (%s, %s)%s." % (name, category, theme, ", off" if off else ""))
    neon = pal["style"] == "neon"
    glyph_pal, shadow_pal, label_colour, label_shadow = (_neon_tile if neon else _flat_tile)(doc, base, pal, off)
    draw = glyph_for(name, instrument, category)
    place = "translate(%s %s) scale(0.9)" % (fmt(90 - 45), fmt(74 - 45))
    if shadow_pal:
        doc.add(group(draw(shadow_pal), transform="translate(0 4) " + place, opacity=0.35))
    doc.add(group(draw(glyph_pal), transform=place, filter=doc.glow(2.5) if neon and not off else None))
    label = name.upper()
    size = 17 if len(label) <= 6 else (15 if len(label) <= 8 else 13)
    if label_shadow:
        doc.add(text_path(label, 90, 153, size, stroke=label_shadow, anchor="middle", opacity=0.6,
                          transform="translate(0 2)"))
    doc.add(text_path(label, 90, 152, size, stroke=label_colour, anchor="middle",
                      filter=doc.glow(2) if neon and not off else None))
    return doc
