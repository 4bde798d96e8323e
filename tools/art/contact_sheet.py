#!/usr/bin/env python3
"""Puts many SVG files side by side in one SVG, to look at them together.

    python3 tools/art/contact_sheet.py out.svg 6 200 content/sprites/pop/icon_*.svg
    (columns, cell size in pixels, files)
"""

import re
import sys


def inline(text, prefix):
    """The file's <svg> element with its ids made unique."""
    text = re.sub(r"<\?xml[^>]*>", "", text)
    text = re.sub(r'id="([^"]+)"', lambda m: 'id="%s%s"' % (prefix, m.group(1)), text)
    text = re.sub(r"url\(#([^)]+)\)", lambda m: "url(#%s%s)" % (prefix, m.group(1)), text)
    return text


def main(argv):
    out, cols, cell = argv[0], int(argv[1]), float(argv[2])
    files = argv[3:]
    rows = (len(files) + cols - 1) // cols
    body = []
    for i, f in enumerate(files):
        x, y = (i % cols) * cell, (i // cols) * cell
        svg = inline(open(f).read(), "s%d_" % i)
        svg = re.sub(r"<svg ([^>]*?)width=\"[^\"]*\" height=\"[^\"]*\"",
                     lambda m: '<svg %sx="%g" y="%g" width="%g" height="%g"' % (m.group(1), x + 4, y + 4,
                                                                             cell - 8, cell - 8), svg, count=1)
        body.append(svg)
    with open(out, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g">'
                '<rect width="100%%" height="100%%" fill="#808080"/>%s</svg>' % (cols * cell, rows * cell,
                                                                                 "".join(body)))


if __name__ == "__main__":
    main(sys.argv[1:])
