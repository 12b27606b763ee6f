"""Sprite sheets as the engine reads them: one PNG, and the JSON beside it naming each sprite's
rectangle (from the image's top-left corner) and, for 9-sliced sprites, its border."""
import json
import os

from PIL import Image

PAD = 1  # transparent pixels around each sprite, so filtering never bleeds a neighbour in


def write_sheet(base, sprites, columns):
    """Writes base + ".png" and base + ".json". `sprites` is a list of (name, image, border or None),
    laid out row by row, `columns` to a row, each in a cell as large as the largest sprite."""
    cell_w = max(image.width for _, image, _ in sprites) + 2 * PAD
    cell_h = max(image.height for _, image, _ in sprites) + 2 * PAD
    rows = (len(sprites) + columns - 1) // columns
    sheet = Image.new("RGBA", (cell_w * min(columns, len(sprites)), cell_h * rows), (0, 0, 0, 0))
    entries = []
    for index, (name, image, border) in enumerate(sprites):
        x = (index % columns) * cell_w + PAD
        y = (index // columns) * cell_h + PAD
        sheet.paste(image, (x, y))
        entry = {"name": name, "rect": [x, y, image.width, image.height]}
        if border:
            entry["border"] = list(border)
        entries.append(entry)
    os.makedirs(os.path.dirname(base), exist_ok=True)
    sheet.save(base + ".png", optimize=False)
    with open(base + ".json", "w") as out:
        out.write('{"sprites": [\n  ' + ",\n  ".join(json.dumps(e) for e in entries) + "\n]}\n")


def write_single(base, image, border=None):
    """One image as a sheet of one sprite named by the file (a 9-sliced sprite when it has a border)."""
    os.makedirs(os.path.dirname(base), exist_ok=True)
    image.save(base + ".png", optimize=False)
    entry = {"name": os.path.basename(base), "rect": [0, 0, image.width, image.height]}
    if border:
        entry["border"] = list(border)
    with open(base + ".json", "w") as out:
        json.dump({"sprites": [entry]}, out)
        out.write("\n")
