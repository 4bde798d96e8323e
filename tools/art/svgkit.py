"""Small helpers for writing the game's SVG art: colours, shapes, a rounded
stroke font (so labels never need a font file) and a document builder.

    doc = Doc(180, 180)
    doc.add(rrect(8, 8, 164, 164, 34, fill="#ff3e86"))
    doc.add(text_path("HATS", 90, 160, 18, fill="#fff", anchor="middle"))
    doc.write("content/sprites/pop/icon_hats.svg")
"""

import math
import os

# ----------------------------------------------------------------- colours


def rgb(hexcolour):
    h = hexcolour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(r, g, b):
    clamp = lambda v: max(0, min(255, int(round(v))))
    return "#%02x%02x%02x" % (clamp(r), clamp(g), clamp(b))


def mix(a, b, t):
    """Blend colour a toward b by t (0 keeps a, 1 gives b)."""
    ra, rb = rgb(a), rgb(b)
    return hexc(*(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#000000", t)


def grey_of(c):
    r, g, b = rgb(c)
    y = 0.299 * r + 0.587 * g + 0.114 * b
    return hexc(y, y, y)


def muted(c, amount=0.8, dim=0.72, tint="#6a6f80", lift=30):
    """The dimmed, desaturated look of a colour (off tiles, muted performers)."""
    g = mix(grey_of(c), tint, 0.25)
    d = mix(c, g, amount)
    r, gg, b = rgb(d)
    return hexc(r * dim + lift, gg * dim + lift, b * dim + lift + 4)


def skel_colour(c, alpha=1.0):
    """Colour text of a skeleton file: RRGGBBAA."""
    return rgb_hex(c) + "%02x" % int(round(alpha * 255))


def rgb_hex(c):
    return c.lstrip("#").lower()


# ----------------------------------------------------------------- geometry


def fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join("%s,%s" % (fmt(x), fmt(y)) for x, y in points)


def arc_points(cx, cy, rx, ry, a0, a1, step=8.0):
    """Points along an ellipse arc from angle a0 to a1 (degrees, y down: 90 is below)."""
    n = max(2, int(abs(a1 - a0) / step) + 1)
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def ellipse_points(cx, cy, rx, ry, n=28, start=0.0):
    return [(cx + rx * math.cos(math.radians(start + 360.0 * i / n)),
             cy + ry * math.sin(math.radians(start + 360.0 * i / n))) for i in range(n)]


def rrect_points(x, y, w, h, r, n=5):
    """A rounded rectangle as a point list (for skeleton polygons)."""
    r = min(r, w / 2, h / 2)
    out = []
    corners = [(x + w - r, y + r, -90, 0), (x + w - r, y + h - r, 0, 90),
               (x + r, y + h - r, 90, 180), (x + r, y + r, 180, 270)]
    for cx, cy, a0, a1 in corners:
        for i in range(n + 1):
            a = math.radians(a0 + (a1 - a0) * i / n)
            out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def transform_points(points, dx=0.0, dy=0.0, angle=0.0, sx=1.0, sy=1.0):
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    out = []
    for x, y in points:
        x, y = x * sx, y * sy
        out.append((dx + x * c - y * s, dy + x * s + y * c))
    return out


# ----------------------------------------------------------------- elements


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if isinstance(v, float):
            v = fmt(v)
        out.append('%s="%s"' % (k, v))
    return (" " + " ".join(out)) if out else ""


SHAPES = {"rect", "circle", "ellipse", "polygon", "polyline", "path"}


def el(tag, **kw):
    # librsvg composites an element with `opacity` through an offscreen layer;
    # fill and stroke opacities draw straight away, which is much cheaper on big sprites.
    if tag in SHAPES and kw.get("opacity") is not None and kw.get("filter") is None:
        o = kw.pop("opacity")
        if kw.get("fill") != "none":
            kw.setdefault("fill_opacity", o)
        if kw.get("stroke") not in (None, "none"):
            kw.setdefault("stroke_opacity", o)
    return "<%s%s/>" % (tag, attrs(**kw))


def group(children, **kw):
    return "<g%s>%s</g>" % (attrs(**kw), "".join(children))


def rrect(x, y, w, h, r, **kw):
    return el("rect", x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def soft_shadow(x, y, w, h, r, spread=8.0, opacity=0.3, colour="#000000", steps=5):
    """A blurred-looking rounded-rectangle shadow from a few stacked translucent
    rectangles: far cheaper to rasterise than a blur filter on a large sprite."""
    out = []
    for i in range(steps):
        g = spread * (i + 1) / steps - spread / 2.0
        out.append(rrect(x - g, y - g, w + 2 * g, h + 2 * g, max(0.0, r + g), fill=colour,
                         opacity=round(opacity / steps * 1.6, 3)))
    return group(out)


def neon_stroke(element_fn, colour, width, halo=3.0, halo_opacity=0.3):
    """A glowing stroke: a wide faint copy under the line itself."""
    return group([element_fn(stroke=colour, stroke_width=float(width * halo), opacity=halo_opacity),
                  element_fn(stroke=colour, stroke_width=float(width))])


def circle(cx, cy, r, **kw):
    return el("circle", cx=float(cx), cy=float(cy), r=float(r), **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **kw)


def poly(points, **kw):
    return el("polygon", points=pts(points), **kw)


def polyline(points, **kw):
    return el("polyline", points=pts(points), fill="none", **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def line_path(points, closed=False):
    d = "M" + " L".join("%s %s" % (fmt(x), fmt(y)) for x, y in points)
    return d + (" Z" if closed else "")


# ----------------------------------------------------------------- stroke font
# Capitals and digits drawn as centre lines on a 6-unit cap height (y down,
# baseline at 6) and stroked with round caps: a friendly rounded face that
# needs no font file.


def _glyphs():
    A = arc_points
    g = {}
    g["A"] = (4.2, [[(0, 6), (2.1, 0), (4.2, 6)], [(0.8, 4), (3.4, 4)]])
    g["B"] = (3.9, [[(0, 3), (0, 0), (2.3, 0)] + A(2.3, 1.5, 1.5, 1.5, -90, 90) + [(0, 3)],
                    [(0, 3), (2.4, 3)] + A(2.4, 4.5, 1.5, 1.5, -90, 90) + [(0, 6), (0, 3)]])
    g["C"] = (4.0, [A(2.2, 3, 2.2, 3, -42, -318)])
    g["D"] = (4.0, [[(0, 0), (0, 6), (1.4, 6)] + A(1.4, 3, 2.6, 3, 90, -90) + [(0, 0)]])
    g["E"] = (3.5, [[(3.5, 0), (0, 0), (0, 6), (3.5, 6)], [(0, 3), (2.9, 3)]])
    g["F"] = (3.4, [[(3.4, 0), (0, 0), (0, 6)], [(0, 3), (2.8, 3)]])
    g["G"] = (4.3, [A(2.2, 3, 2.2, 3, -42, -360) + [(2.5, 3)]])
    g["H"] = (4.0, [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]])
    g["I"] = (0.0, [[(0, 0), (0, 6)]])
    g["J"] = (3.0, [[(3, 0), (3, 4.4)] + A(1.5, 4.4, 1.5, 1.6, 0, 180)])
    g["K"] = (3.8, [[(0, 0), (0, 6)], [(3.6, 0), (0, 3.7)], [(1.3, 2.5), (3.8, 6)]])
    g["L"] = (3.3, [[(0, 0), (0, 6), (3.3, 6)]])
    g["M"] = (4.8, [[(0, 6), (0, 0), (2.4, 3.9), (4.8, 0), (4.8, 6)]])
    g["N"] = (4.0, [[(0, 6), (0, 0), (4, 6), (4, 0)]])
    g["O"] = (4.6, [A(2.3, 3, 2.3, 3, 0, 360)])
    g["P"] = (3.9, [[(0, 6), (0, 0), (2.3, 0)] + A(2.3, 1.6, 1.6, 1.6, -90, 90) + [(0, 3.2)]])
    g["Q"] = (4.6, [A(2.3, 3, 2.3, 3, 0, 360), [(2.9, 4.4), (4.7, 6.3)]])
    g["R"] = (3.9, [[(0, 6), (0, 0), (2.3, 0)] + A(2.3, 1.6, 1.6, 1.6, -90, 90) + [(0, 3.2)],
                    [(2.0, 3.2), (3.9, 6)]])
    g["S"] = (3.8, [A(1.9, 1.55, 1.8, 1.55, -25, -270) + A(1.9, 4.5, 1.9, 1.5, -90, 155)])
    g["T"] = (4.0, [[(0, 0), (4, 0)], [(2, 0), (2, 6)]])
    g["U"] = (4.0, [[(0, 0), (0, 4)] + A(2, 4, 2, 2, 180, 0) + [(4, 0)]])
    g["V"] = (4.2, [[(0, 0), (2.1, 6), (4.2, 0)]])
    g["W"] = (5.0, [[(0, 0), (1.25, 6), (2.5, 1.8), (3.75, 6), (5, 0)]])
    g["X"] = (4.0, [[(0, 0), (4, 6)], [(4, 0), (0, 6)]])
    g["Y"] = (4.0, [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]])
    g["Z"] = (3.8, [[(0, 0), (3.8, 0), (0, 6), (3.8, 6)]])
    g["0"] = (3.8, [A(1.9, 3, 1.9, 3, 0, 360)])
    g["1"] = (1.7, [[(0, 1.2), (1.7, 0), (1.7, 6)]])
    g["2"] = (3.8, [A(1.9, 1.9, 1.9, 1.9, -165, 25) + [(0, 6), (3.8, 6)]])
    g["3"] = (3.8, [A(1.9, 1.5, 1.7, 1.5, -160, 90) + A(1.9, 4.5, 1.9, 1.5, -90, 160)])
    g["4"] = (4.0, [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]])
    g["5"] = (3.8, [[(3.5, 0), (0.4, 0), (0.1, 2.7)] + A(1.9, 4.1, 1.9, 1.9, -125, 155)])
    g["6"] = (3.8, [A(1.9, 4.1, 1.9, 1.9, 0, 360), A(3.4, 4.1, 3.4, 4.1, 180, 268)])
    g["7"] = (3.8, [[(0, 0), (3.8, 0), (1.2, 6)]])
    g["8"] = (3.8, [A(1.9, 1.5, 1.6, 1.5, 0, 360), A(1.9, 4.5, 1.9, 1.5, 0, 360)])
    g["9"] = (3.8, [A(1.9, 1.9, 1.9, 1.9, 0, 360), A(0.4, 1.9, 3.4, 4.1, 0, 88)])
    g["-"] = (2.8, [[(0.2, 3.4), (2.6, 3.4)]])
    g["_"] = (3.4, [[(0, 6.4), (3.4, 6.4)]])
    g["+"] = (3.4, [[(0, 3.2), (3.4, 3.2)], [(1.7, 1.5), (1.7, 4.9)]])
    g["!"] = (0.0, [[(0, 0), (0, 3.9)], [(0, 5.9), (0, 5.9)]])
    g["?"] = (3.4, [A(1.7, 1.7, 1.7, 1.7, -170, 80) + [(1.7, 3.9)], [(1.7, 5.9), (1.7, 5.9)]])
    g["."] = (0.0, [[(0, 5.9), (0, 5.9)]])
    g[":"] = (0.0, [[(0, 2.4), (0, 2.4)], [(0, 5.9), (0, 5.9)]])
    g["/"] = (3.0, [[(0, 6.3), (3, -0.3)]])
    g["%"] = (4.4, [[(0.2, 6), (4.2, 0)], A(0.9, 1.1, 0.9, 1.1, 0, 360), A(3.5, 4.9, 0.9, 1.1, 0, 360)])
    g[" "] = (1.8, [])
    return g


GLYPHS = _glyphs()
STROKE = 1.05   # stroke width in font units
GAP = 1.25      # space between glyph boxes


def text_width(text, size):
    u = size / 6.0
    w = 0.0
    for i, ch in enumerate(text.upper()):
        gw, _ = GLYPHS.get(ch, GLYPHS["?"])
        w += gw + (STROKE + GAP if i < len(text) - 1 else 0)
    return (w + STROKE) * u


def text_d(text, x, y, size, anchor="start", tracking=0.0):
    """Path data of the text's centre lines. (x, y) is the baseline point; size the cap height."""
    u = size / 6.0
    width = text_width(text, size) + tracking * u * max(0, len(text) - 1)
    if anchor == "middle":
        x -= width / 2
    elif anchor == "end":
        x -= width
    pen = x + STROKE * u / 2
    top = y - size
    parts = []
    for ch in text.upper():
        gw, strokes = GLYPHS.get(ch, GLYPHS["?"])
        for s in strokes:
            p = [(pen + px * u, top + py * u) for px, py in s]
            parts.append(line_path(p))
        pen += (gw + STROKE + GAP + tracking) * u
    return " ".join(parts)


def text_path(text, x, y, size, stroke="#ffffff", anchor="start", weight=1.0, tracking=0.0, **kw):
    """The text as one stroked path element (cap height `size`)."""
    return path(text_d(text, x, y, size, anchor, tracking), fill="none", stroke=stroke,
                stroke_width=float(size / 6.0 * STROKE * weight), stroke_linecap="round",
                stroke_linejoin="round", **kw)


# ----------------------------------------------------------------- document


class Doc:
    """One SVG file: a size, definitions and drawing elements in order."""

    def __init__(self, width, height, comment=None):
        self.width, self.height = width, height
        self.defs = []
        self.body = []
        self.comment = comment
        self._ids = 0

    def uid(self, base):
        self._ids += 1
        return "%s%d" % (base, self._ids)

    def add(self, *elements):
        for e in elements:
            if e:
                self.body.append(e)

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units=None):
        gid = self.uid("g")
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            fmt(o), c, (' stop-opacity="%s"' % fmt(a)) if a is not None and a < 1 else "")
            for o, c, a in (st if len(st) == 3 else (st[0], st[1], None) for st in stops))
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s"%s>%s</linearGradient>' % (
            gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2),
            ' gradientUnits="%s"' % units if units else "", s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, units=None, fx=None, fy=None):
        gid = self.uid("r")
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            fmt(o), c, (' stop-opacity="%s"' % fmt(a)) if a is not None and a < 1 else "")
            for o, c, a in (st if len(st) == 3 else (st[0], st[1], None) for st in stops))
        extra = ""
        if fx is not None:
            extra += ' fx="%s" fy="%s"' % (fmt(fx), fmt(fy))
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>' % (
            gid, fmt(cx), fmt(cy), fmt(r), extra,
            ' gradientUnits="%s"' % units if units else "", s))
        return "url(#%s)" % gid

    def blur(self, std):
        fid = self.uid("f")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, fmt(std)))
        return "url(#%s)" % fid

    def soft(self, cx, cy, rx, ry, colour, opacity=1.0, core=0.0):
        """A soft-edged ellipse: a radial gradient fading out to the rim (much cheaper than a blur)."""
        grad = self.radial([(0, colour, opacity), (core, colour, opacity), (1, colour, 0.0)])
        return ellipse(cx, cy, rx, ry, fill=grad)

    def glow(self, std):
        """The element plus a blurred copy of itself under it (neon glow)."""
        fid = self.uid("f")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur in="SourceGraphic" stdDeviation="%s" result="b"/>'
                         '<feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge>'
                         '</filter>' % (fid, fmt(std)))
        return "url(#%s)" % fid

    def clip(self, element):
        cid = self.uid("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (cid, element))
        return "url(#%s)" % cid

    def pattern(self, w, h, children):
        pid = self.uid("p")
        self.defs.append('<pattern id="%s" width="%s" height="%s" patternUnits="userSpaceOnUse">%s</pattern>' % (
            pid, fmt(w), fmt(h), "".join(children)))
        return "url(#%s)" % pid

    def text(self):
        head = '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">' % (
            fmt(self.width), fmt(self.height), fmt(self.width), fmt(self.height))
        out = [head]
        if self.comment:
            out.append("<!-- %s -->" % self.comment.replace("--", "-"))
        if self.defs:
            out.append("<defs>" + "".join(self.defs) + "</defs>")
        out.extend(self.body)
        out.append("</svg>")
        return "\n".join(out) + "\n"

    def write(self, filename):
        os.makedirs(os.path.dirname(filename), exist_ok=True)
        with open(filename, "w") as f:
            f.write(self.text())
