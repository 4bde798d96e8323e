"""Theme palettes and the loop-to-category table shared by every art piece."""

CATEGORIES = ["drums", "bass", "chords", "melody", "voice"]

# Tile categories: the performer categories and the effects, which a keys player performs.
TILE_CATEGORIES = CATEGORIES + ["fx"]
PERFORMER_OF = {"fx": "chords"}

# Instrument of a loop recipe (content/music/<theme>.json) -> performer category.
INSTRUMENT_CATEGORY = {
    "kit": "drums", "hat": "drums", "shaker": "drums", "kick": "drums", "snare": "drums",
    "clap": "drums", "perc": "drums",
    "bass": "bass", "sub": "bass",
    "pad": "chords", "keys": "chords", "stab": "chords", "organ": "chords", "string": "melody",
    "lead": "melody", "pluck": "melody", "bell": "melody", "mallet": "melody", "flute": "melody",
    "choir": "voice", "chop": "voice", "hum": "voice", "vox": "voice",
    "riser": "fx", "sweep": "fx", "texture": "fx",
}

# Loop names the brief listed for themes whose recipe is missing.
FALLBACK_LOOPS = {
    "pop": [("beat", "kit"), ("hats", "hat"), ("claps", "kit"), ("shaker", "shaker"), ("bass", "bass"),
            ("sub", "bass"), ("pad", "pad"), ("keys", "keys"), ("hook", "lead"), ("arp", "pluck"),
            ("bells", "bell"), ("marimba", "mallet"), ("choir", "choir"), ("hey", "chop"), ("hum", "hum")],
    "hiphop": [(n, i) for n, i in [("boombap", "kit"), ("hats", "hat"), ("snaps", "kit"), ("perc", "kit"),
                                   ("bass", "bass"), ("sub", "bass"), ("keys", "keys"), ("pad", "pad"),
                                   ("flute", "lead"), ("pluck", "pluck"), ("vox", "chop"),
                                   ("choir", "choir"), ("hum", "hum")]],
    "electro": [(n, i) for n, i in [("kick", "kick"), ("hats", "hat"), ("clap", "kit"), ("ride", "kit"),
                                    ("bass", "bass"), ("reese", "bass"), ("chords", "stab"), ("pad", "pad"),
                                    ("arp", "pluck"), ("lead", "lead"), ("bell", "bell"), ("vox", "chop"),
                                    ("choir", "choir")]],
}

THEMES = ["pop", "hiphop", "electro"]

# Per theme: tile colour of each category, plus the shared colours of the theme.
PALETTE = {
    "pop": {
        "style": "flat",
        "drums": "#ff3e86", "bass": "#ff7f32", "chords": "#ffb624", "melody": "#ff5a5f", "voice": "#d957c8",
        "accent": "#ffe066", "dark": "#7a1f4f", "deep": "#5c1640", "light": "#fff3e0",
        "sky": ["#ff7eb6", "#ff9e80", "#ffc46b"],
    },
    "hiphop": {
        "style": "flat",
        "drums": "#8e4fdc", "bass": "#e3a21f", "chords": "#14b0a0", "melody": "#c24fae", "voice": "#2f8fd6",
        "accent": "#ffd24a", "dark": "#241040", "deep": "#170a2c", "light": "#fdf2d8",
        "sky": ["#2a1450", "#45207a", "#6a2f8f"],
    },
    "electro": {
        "style": "neon",
        "drums": "#ff2ed1", "bass": "#1fe5ff", "chords": "#8a6bff", "melody": "#4dffc3", "voice": "#ff5f9e",
        "accent": "#ff2ed1", "dark": "#0c1030", "deep": "#070a20", "light": "#e6fbff",
        "sky": ["#070a24", "#101a4a", "#1c1460"],
    },
}

# The tile colour of each category: one hue per category in every theme (drums red, bass orange,
# harmony yellow-green, melody teal, voices blue, effects violet), in the theme's own shade, so
# that a player sees at a glance what a mix still lacks.
TILE_TINT = {
    "pop": {"drums": "#ff3e6c", "bass": "#ff8a2a", "chords": "#f0b820", "melody": "#19b5a5", "voice": "#4f7cff",
            "fx": "#9b6bff"},
    "hiphop": {"drums": "#d9485f", "bass": "#e0921c", "chords": "#93b13a", "melody": "#1b9e9a", "voice": "#3f7fd6",
               "fx": "#8e6fb0"},
    "electro": {"drums": "#ff2e88", "bass": "#ff9a1f", "chords": "#e6f23a", "melody": "#2effd0", "voice": "#3aa0ff",
                "fx": "#b86bff"},
}

# Colours of the performers' outfits per skin: shirt, trim, pants, shoes, headphones, instrument.
OUTFIT = {
    "default": {
        "drums": ("#ef5350", "#ffd54f", "#37474f", "#263238", "#263238", "#42a5f5"),
        "bass": ("#42a5f5", "#ffffff", "#3e2f5b", "#212121", "#ff7043", "#ff7043"),
        "chords": ("#66bb6a", "#fff59d", "#5d4037", "#3e2723", "#7e57c2", "#ab47bc"),
        "melody": ("#ffca28", "#ff7043", "#1e88e5", "#1a237e", "#ec407a", "#fbc02d"),
        "voice": ("#ab47bc", "#ffffff", "#263238", "#ffffff", "#26c6da", "#90a4ae"),
    },
    "pop": {
        "drums": ("#ff3e86", "#ffe066", "#7a1f4f", "#ffffff", "#ffb624", "#ff7f32"),
        "bass": ("#ff7f32", "#fff3e0", "#b8336a", "#5c1640", "#ff3e86", "#ff3e86"),
        "chords": ("#ffb624", "#ff3e86", "#8a2a5c", "#ffffff", "#ff5a5f", "#ff5a5f"),
        "melody": ("#ff5a5f", "#ffe066", "#8f2d63", "#7a1f4f", "#ffb624", "#ffd24a"),
        "voice": ("#d957c8", "#fff3e0", "#5c1640", "#ff7eb6", "#ffe066", "#ffb3d1"),
    },
    "hiphop": {
        "drums": ("#8e4fdc", "#ffd24a", "#241040", "#ffffff", "#14b0a0", "#e3a21f"),
        "bass": ("#14b0a0", "#ffd24a", "#1f0f3a", "#e3a21f", "#8e4fdc", "#c24fae"),
        "chords": ("#e3a21f", "#241040", "#45207a", "#ffffff", "#14b0a0", "#14b0a0"),
        "melody": ("#c24fae", "#ffd24a", "#241040", "#14b0a0", "#e3a21f", "#ffd24a"),
        "voice": ("#2f8fd6", "#ffd24a", "#241040", "#e3a21f", "#ffd24a", "#b0a2c8"),
    },
    "electro": {
        "drums": ("#2b3a8f", "#ff2ed1", "#2a2f66", "#1fe5ff", "#ff2ed1", "#1fe5ff"),
        "bass": ("#155a8a", "#1fe5ff", "#2a2f66", "#ff2ed1", "#1fe5ff", "#ff2ed1"),
        "chords": ("#4a2a9a", "#8a6bff", "#2a2f66", "#4dffc3", "#8a6bff", "#1fe5ff"),
        "melody": ("#0f6a6a", "#4dffc3", "#2a2f66", "#ff5f9e", "#4dffc3", "#4dffc3"),
        "voice": ("#6a1f7a", "#ff5f9e", "#2a2f66", "#1fe5ff", "#ff5f9e", "#8a9bd0"),
    },
}
