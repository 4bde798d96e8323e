"""A skeleton being built in Python: bones, slots, role-coloured polygon
attachments and animations, with the same posing rules as the engine
(Translate * Rotate * Scale per bone; animation values relative to the setup
pose; linear keys, stepped attachment keys). It writes the skeleton JSON and
can draw any pose as SVG polygons, so a performer's still pictures match its
animated skeleton exactly.

Space: y up, one unit per sprite pixel, the origin between the feet.
"""

import json
import math
import re

from svgkit import poly, skel_colour


class Rig:
    def __init__(self, name):
        self.name = name
        self.bones = []          # dicts in file order, parents first
        self.slots = []          # dicts in draw order
        self.attachments = {}    # slot -> {attachment name: (points, role)}
        self.animations = {}

    # ------------------------------------------------------------ building

    def bone(self, name, parent=None, x=0.0, y=0.0, rotation=0.0, sx=1.0, sy=1.0):
        if parent is not None:
            assert any(b["name"] == parent for b in self.bones), parent
        self.bones.append(dict(name=name, parent=parent, x=x, y=y, rotation=rotation, sx=sx, sy=sy))

    def slot(self, name, bone, attachments, shown=None):
        """attachments: {name: (points, role)}; shown: the setup attachment (first by default, or None)."""
        assert any(b["name"] == bone for b in self.bones), bone
        assert name not in self.attachments, name
        attachments = {k: (_dedupe(p), role) for k, (p, role) in attachments.items()}
        first = next(iter(attachments)) if attachments else None
        self.slots.append(dict(name=name, bone=bone, attachment=first if shown is None else shown or None))
        self.attachments[name] = dict(attachments)

    def animate(self, name, bones=None, slots=None):
        self.animations[name] = {"bones": bones or {}, "slots": slots or {}}

    # ------------------------------------------------------------ posing

    def _sample(self, keys, t, fields, defaults):
        if not keys:
            return defaults
        if t <= keys[0]["time"]:
            k = keys[0]
            return tuple(k.get(f, d) for f, d in zip(fields, defaults))
        for a, b in zip(keys, keys[1:]):
            if a["time"] <= t < b["time"]:
                if a.get("stepped") or b["time"] == a["time"]:
                    return tuple(a.get(f, d) for f, d in zip(fields, defaults))
                u = (t - a["time"]) / (b["time"] - a["time"])
                return tuple(a.get(f, d) + (b.get(f, d) - a.get(f, d)) * u for f, d in zip(fields, defaults))
        k = keys[-1]
        return tuple(k.get(f, d) for f, d in zip(fields, defaults))

    def pose(self, animation=None, t=0.0, overrides=None):
        """World transforms of the bones and the attachment of each slot at time t."""
        anim = self.animations.get(animation, {"bones": {}, "slots": {}}) if animation else {"bones": {}, "slots": {}}
        world = {}
        for b in self.bones:
            tl = anim["bones"].get(b["name"], {})
            (rot,) = self._sample(tl.get("rotate"), t, ["angle"], [0.0])
            dx, dy = self._sample(tl.get("translate"), t, ["x", "y"], [0.0, 0.0])
            sx, sy = self._sample(tl.get("scale"), t, ["x", "y"], [1.0, 1.0])
            if overrides and b["name"] in overrides:
                o = overrides[b["name"]]
                rot += o.get("angle", 0.0)
                dx += o.get("x", 0.0)
                dy += o.get("y", 0.0)
            a = math.radians(b["rotation"] + rot)
            c, s = math.cos(a), math.sin(a)
            bsx, bsy = b["sx"] * sx, b["sy"] * sy
            local = (c * bsx, -s * bsy, s * bsx, c * bsy, b["x"] + dx, b["y"] + dy)  # A B C D X Y
            if b["parent"] is None:
                world[b["name"]] = local
            else:
                p = world[b["parent"]]
                world[b["name"]] = (p[0] * local[0] + p[1] * local[2], p[0] * local[1] + p[1] * local[3],
                                    p[2] * local[0] + p[3] * local[2], p[2] * local[1] + p[3] * local[3],
                                    p[0] * local[4] + p[1] * local[5] + p[4], p[2] * local[4] + p[3] * local[5] + p[5])
        shown = {}
        for sl in self.slots:
            keys = anim["slots"].get(sl["name"], {}).get("attachment")
            if keys:
                name = keys[0]["name"]
                for k in keys:
                    if k["time"] <= t:
                        name = k["name"]
                shown[sl["name"]] = name
            else:
                shown[sl["name"]] = sl["attachment"]
        return world, shown

    def draw(self, colours, ox, oy, animation=None, t=0.0, swap=None, overrides=None, recolour=None, hide=()):
        """SVG polygons of the pose; (ox, oy) is where the origin lands, y flipped."""
        world, shown = self.pose(animation, t, overrides)
        out = []
        for sl in self.slots:
            name = shown[sl["name"]]
            if swap and sl["name"] in swap:
                name = swap[sl["name"]]
            if name is None or sl["name"] in hide:
                continue
            points, role = self.attachments[sl["name"]][name]
            colour, alpha = _role_colour(colours, role)
            if recolour:
                colour = recolour(colour)
            m = world[sl["bone"]]
            wp = [(m[0] * x + m[1] * y + m[4], m[2] * x + m[3] * y + m[5]) for x, y in points]
            out.append(poly([(ox + x, oy - y) for x, y in wp], fill=colour,
                            opacity=alpha if alpha < 1 else None))
        return out

    # ------------------------------------------------------------ file

    def to_json(self, skins, layers=None, geometry=None):
        """skins: {skin name: role colours}; 'default' must be there.
        layers: {skin name: roles}: such a skin carries every attachment of
        those roles and nothing else, so it can be worn over another skin.
        geometry: {skin name: rig}: that skin's attachments take their shapes
        from the other rig (same slots; a hair style of its own, say)."""
        layers = layers or {}
        geometry = geometry or {}
        bones = []
        for b in self.bones:
            d = {"name": b["name"]}
            if b["parent"]:
                d["parent"] = b["parent"]
            for k, key, default in (("x", "x", 0.0), ("y", "y", 0.0), ("rotation", "rotation", 0.0),
                                    ("sx", "scaleX", 1.0), ("sy", "scaleY", 1.0)):
                if abs(b[k] - default) > 1e-9:
                    d[key] = _num(b[k])
            bones.append(d)
        slots = [{"name": s["name"], "bone": s["bone"], "attachment": s["attachment"]} for s in self.slots]
        skin_out = {}
        base = skins["default"]
        for skin_name, colours in skins.items():
            entry = {}
            shapes = geometry.get(skin_name, self)
            for s in self.slots:
                atts = {}
                for an, (points, role) in shapes.attachments[s["name"]].items():
                    colour, alpha = _role_colour(colours, role)
                    if skin_name in layers:
                        if role not in layers[skin_name]:
                            continue  # left to the skin worn under this one
                    elif skin_name != "default" and _role_colour(base, role) == (colour, alpha):
                        continue  # the default skin already has it
                    atts[an] = {"type": "polygon", "color": skel_colour(colour, alpha),
                                "vertices": [[_num(x), _num(y)] for x, y in points]}
                if atts:
                    entry[s["name"]] = atts
            skin_out[skin_name] = entry
        data = {"bones": bones, "slots": slots, "skins": skin_out, "animations": self.animations}
        return _dump(data)


def _dedupe(points):
    """Drops repeated corners (a rounded rectangle as tall as its radius has them):
    the loader wants a clean simple polygon."""
    out = []
    for p in points:
        if not out or abs(p[0] - out[-1][0]) > 1e-3 or abs(p[1] - out[-1][1]) > 1e-3:
            out.append(p)
    while len(out) > 1 and abs(out[0][0] - out[-1][0]) <= 1e-3 and abs(out[0][1] - out[-1][1]) <= 1e-3:
        out.pop()
    return out


def _role_colour(colours, role):
    if role.startswith("#"):
        c = role
    else:
        c = colours[role]
    if isinstance(c, tuple):
        return c
    if len(c) == 9:  # #rrggbbaa
        return c[:7], int(c[7:], 16) / 255.0
    return c, 1.0


def _num(v):
    r = round(v, 2)
    return int(r) if r == int(r) else r


def _dump(data):
    """JSON with one vertex list or key per line: readable and diffable."""
    text = json.dumps(data, indent=1)
    # fold the innermost [x, y] pairs and key objects onto one line
    text = re.sub(r"\[\s+(-?[\d.]+),\s+(-?[\d.]+)\s+\]", r"[\1, \2]", text)
    text = re.sub(r"\{\s+(\"time\"[^{}\[\]]*?)\s+\}", lambda m: "{" + re.sub(r"\s*\n\s*", " ", m.group(1)) + "}",
                  text)
    return text + "\n"


# ---------------------------------------------------------------- key helpers


def wave(duration, amplitude, cycles=1, phase=0.0, offset=0.0, steps_per_cycle=8, field="angle"):
    """Keys of a smooth periodic motion (ends where it starts, so it loops)."""
    n = steps_per_cycle * cycles
    out = []
    for i in range(n + 1):
        t = duration * i / n
        v = offset + amplitude * math.sin(2 * math.pi * (cycles * i / n) + math.radians(phase))
        out.append({"time": _num(t), field: _num(v)})
    return out


def wave2(duration, ax, ay, cycles=1, phase=0.0, steps_per_cycle=8, phase_y=None, cycles_y=None, oy=0.0):
    """Translate keys moving in x and y."""
    n = steps_per_cycle * max(cycles, cycles_y or cycles)
    cy = cycles_y or cycles
    py = phase if phase_y is None else phase_y
    out = []
    for i in range(n + 1):
        u = i / n
        out.append({"time": _num(duration * u),
                    "x": _num(ax * math.sin(2 * math.pi * cycles * u + math.radians(phase))),
                    "y": _num(oy + ay * math.sin(2 * math.pi * cy * u + math.radians(py)))})
    return out


def keys(field, pairs):
    """Keys from (time, value) pairs."""
    return [{"time": _num(t), field: _num(v)} for t, v in pairs]


def keys2(pairs):
    return [{"time": _num(t), "x": _num(x), "y": _num(y)} for t, x, y in pairs]


def attach(pairs):
    return [{"time": _num(t), "name": n} for t, n in pairs]
