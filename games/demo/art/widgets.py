"""The UI's 9-sliced sprites and the felt: buttons (normal, pressed), a panel, a seat plate and
the felt cloth of the table. Each sprite's border keeps its rounded corners and edges unscaled;
the middle stretches."""
import random

from PIL import Image, ImageDraw

from art.sheet import write_sheet, write_single

S = 4  # drawing scale, as for the tiles


def gradient(size, top, bottom):
    """A vertical gradient from `top` to `bottom` (RGBA)."""
    w, h = size
    image = Image.new("RGBA", size)
    draw = ImageDraw.Draw(image)
    for y in range(h):
        t = y / max(1, h - 1)
        draw.line((0, y, w, y), fill=tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return image


def rounded(size, radius, fill_top, fill_bottom, outline, width, inset=0, highlight=None):
    """A rounded rectangle filled with a gradient, drawn at S times and scaled down."""
    w, h = size[0] * S, size[1] * S
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, inset * S, w - 1, h - 1), radius * S, fill=255)
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    image.paste(gradient((w, h), fill_top, fill_bottom), (0, 0), mask)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, inset * S, w - 1, h - 1), radius * S, outline=outline, width=width * S)
    if highlight:  # a gloss over the upper half, blended in
        gloss = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        ImageDraw.Draw(gloss).rounded_rectangle(
            ((width + 1) * S, (inset + width + 1) * S, w - 1 - (width + 1) * S, h // 2), (radius - width) * S,
            fill=highlight)
        image.alpha_composite(gloss)
    return image.resize(size, Image.Resampling.LANCZOS)


def button(pressed):
    """48x48, border 16: a warm gold button; pressed it is darker and sits 2 px lower."""
    if pressed:
        return rounded((48, 48), 12, (214, 150, 52, 255), (178, 108, 30, 255), (104, 58, 16, 255), 2, inset=2)
    return rounded((48, 48), 12, (255, 214, 112, 255), (222, 146, 42, 255), (118, 68, 18, 255), 2,
                   highlight=(255, 255, 255, 54))


def panel():
    """64x64, border 20: a dark, slightly see-through board with a gold rim."""
    return rounded((64, 64), 16, (52, 40, 32, 235), (34, 26, 22, 235), (212, 170, 88, 255), 3)


def plate():
    """96x32, border 14: the plate under a seat's name and wind."""
    return rounded((96, 32), 14, (250, 244, 224, 245), (222, 210, 178, 245), (120, 92, 48, 255), 2)


def felt(seed=21):
    """64x64, border 6: green cloth with a fine weave of noise and a darker rim."""
    rng = random.Random(seed)
    image = Image.new("RGBA", (64, 64))
    pixels = image.load()
    for y in range(64):
        for x in range(64):
            edge = min(x, y, 63 - x, 63 - y)
            shade = rng.randint(-7, 7) - (3 - edge) * 7 if edge < 3 else rng.randint(-7, 7)
            pixels[x, y] = (24 + shade // 2, 104 + shade, 62 + shade // 2, 255)
    return image


def write(bundles):
    """Writes UI/buttons, UI/panels and UI/felt (each .png + .json) into the bundle sources `bundles`."""
    write_sheet(bundles + "/UI/buttons", [("normal", button(False), (16, 16, 16, 16)),
                                          ("pressed", button(True), (16, 16, 16, 16))], columns=2)
    write_sheet(bundles + "/UI/panels", [("panel", panel(), (20, 20, 20, 20)),
                                         ("plate", plate(), (14, 14, 14, 14))], columns=2)
    write_single(bundles + "/UI/felt", felt(), (6, 6, 6, 6))
