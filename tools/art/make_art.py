#!/usr/bin/env python3
"""Writes the game's art into content/: tile icons, stage backdrops, speakers,
performer looks, performer skeletons, UI sprites and the menu's art (levels,
shop cards, marks).

    python3 tools/art/make_art.py            # everything
    python3 tools/art/make_art.py tiles ui   # some groups only

The generated files are committed; the build never runs this script.

Conventions the game can rely on:
- Tiles: sprites/<theme>/icon_<loop>.svg and icon_<loop>_off.svg for every loop
  of content/music/<theme>.json, 180 x 180; the loop's instrument picks the
  performer category (palettes.INSTRUMENT_CATEGORY) and so the tile colour.
- Performers: skeletons/<category>.json use one unit per canvas pixel with the
  origin between the feet; the stills sprites/performer/*_<category>.svg are
  220 x 360 with that origin at their bottom centre, so a skeleton drawn at
  scale 1 from the bottom centre of the still's rectangle lines up with it.
  Each skeleton has skins look_1 .. look_4 (skin tone and hair) and each theme
  the stills sprites/performer/<theme>/*_<category>_<look>.svg.
- Looking at the results: tools/art/contact_sheet.py and tools/art/preview.py.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from palettes import FALLBACK_LOOPS, INSTRUMENT_CATEGORY, THEMES  # noqa: E402

CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))


def theme_loops(theme):
    """(name, instrument, category) of every loop of a theme's recipe."""
    recipe = os.path.join(CONTENT, "music", theme + ".json")
    try:
        with open(recipe) as f:
            loops = [(l["name"], l.get("instrument", "")) for l in json.load(f)["loops"]]
    except (OSError, ValueError, KeyError, TypeError) as e:
        print("%s: %s; using the default loop names" % (recipe, e), file=sys.stderr)
        loops = FALLBACK_LOOPS[theme]
    out = []
    for name, instrument in loops:
        category = INSTRUMENT_CATEGORY.get(instrument)
        if category is None:
            print("%s: loop '%s': unknown instrument '%s', drawn as melody" % (recipe, name, instrument),
                  file=sys.stderr)
            category = "melody"
        out.append((name, instrument, category))
    return out


def make_tiles():
    from tiles import tile
    for theme in THEMES:
        for name, instrument, category in theme_loops(theme):
            for off in (False, True):
                suffix = "_off" if off else ""
                tile(theme, name, instrument, category, off).write(
                    os.path.join(CONTENT, "sprites", theme, "icon_%s%s.svg" % (name, suffix)))


def make_stage():
    from stage import background, loudspeaker
    for theme in THEMES:
        background(theme).write(os.path.join(CONTENT, "sprites", theme, "background.svg"))
        loudspeaker(theme).write(os.path.join(CONTENT, "sprites", theme, "loudspeaker.svg"))


def make_performers():
    from performers import write_all
    write_all(CONTENT)


def make_ui():
    from ui import write_all
    write_all(CONTENT)


def make_menu():
    from menu import write_all
    write_all(CONTENT)


GROUPS = {"tiles": make_tiles, "stage": make_stage, "performers": make_performers, "ui": make_ui, "menu": make_menu}


def main(argv):
    wanted = argv or list(GROUPS)
    for g in wanted:
        if g not in GROUPS:
            print("unknown group '%s' (have: %s)" % (g, ", ".join(GROUPS)), file=sys.stderr)
            return 2
    for g in wanted:
        GROUPS[g]()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
