#!/usr/bin/env python3
"""Draws performer rigs as SVG frames for a look at their poses and dances.

    python3 tools/art/preview.py out.svg drums [skin]   # Idle and each Sound_N at eight times each
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from performers import build, colours_for  # noqa: E402
from svgkit import Doc, rrect, text_path  # noqa: E402


def main(argv):
    out, category = argv[0], argv[1]
    skin = argv[2] if len(argv) > 2 else "default"
    rig = build(category)
    cols = 8
    names = ["Idle"] + sorted(n for n in rig.animations if n.startswith("Sound_"))
    cw, chh = 220, 400
    doc = Doc(cw * cols, chh * len(names))
    doc.add(rrect(0, 0, cw * cols, chh * len(names), 0, fill="#5a5f7a"))
    colours = colours_for(category, skin)
    for row, name in enumerate(names):
        anim = rig.animations[name]
        duration = max([k["time"] for tl in anim["bones"].values() for ks in tl.values() for k in ks] +
                       [k["time"] for tl in anim["slots"].values() for ks in tl.values() for k in ks])
        for c in range(cols):
            t = duration * c / cols
            doc.add(*rig.draw(colours, c * cw + 110, row * chh + 380, name, t))
            doc.add(text_path("%s %.2f" % (name, t), c * cw + 8, row * chh + 20, 12))
    doc.write(out)


if __name__ == "__main__":
    main(sys.argv[1:])
