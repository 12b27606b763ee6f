"""The tile faces: one 64x88 sprite per tile code (suit * 10 + rank) and "back", drawn at four
times the size and scaled down, so edges and strokes come out smooth.

Characters are the numerals over 萬 from the CJK font, circles and bamboo are drawn shapes, the
honours are the font's 東南西北中發白; all on an ivory face with a rounded edge, a green
tile body beneath it and a soft shadow."""
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from art.sheet import write_sheet

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
W, H = 64, 88
S = 4  # drawing scale

IVORY = (250, 246, 230, 255)
IVORY_EDGE = (205, 194, 165, 255)
BODY = (38, 122, 84, 255)
BODY_DARK = (24, 86, 58, 255)
INK = (28, 36, 70, 255)
RED = (190, 36, 36, 255)
GREEN = (26, 128, 72, 255)
GREEN_DARK = (14, 82, 44, 255)
BLUE = (36, 78, 168, 255)

NUMERALS = "一二三四五六七八九"
HONOURS = [("東", INK), ("南", INK), ("西", INK), ("北", INK), ("中", RED), ("發", GREEN), ("白", BLUE)]

# Where the circles and sticks sit, as fractions of the face's inner box.
GRID = {
    1: [(0.5, 0.5)],
    2: [(0.5, 0.25), (0.5, 0.75)],
    3: [(0.22, 0.17), (0.5, 0.5), (0.78, 0.83)],
    4: [(0.27, 0.25), (0.73, 0.25), (0.27, 0.75), (0.73, 0.75)],
    5: [(0.25, 0.2), (0.75, 0.2), (0.5, 0.5), (0.25, 0.8), (0.75, 0.8)],
    6: [(x, y) for y in (0.17, 0.5, 0.83) for x in (0.27, 0.73)],
    7: [(0.2, 0.1), (0.5, 0.22), (0.8, 0.34)] + [(x, y) for y in (0.62, 0.88) for x in (0.27, 0.73)],
    8: [(x, y) for y in (0.12, 0.37, 0.63, 0.88) for x in (0.27, 0.73)],
    9: [(x, y) for y in (0.17, 0.5, 0.83) for x in (0.2, 0.5, 0.8)],
}
STICKS = {
    2: [(0.5, 0.25), (0.5, 0.75)],
    3: [(0.5, 0.25), (0.27, 0.75), (0.73, 0.75)],
    4: [(x, y) for y in (0.25, 0.75) for x in (0.3, 0.7)],
    5: [(0.22, 0.25), (0.78, 0.25), (0.5, 0.5), (0.22, 0.75), (0.78, 0.75)],
    6: [(x, y) for y in (0.25, 0.75) for x in (0.2, 0.5, 0.8)],
    7: [(0.5, 0.15)] + [(x, y) for y in (0.5, 0.85) for x in (0.2, 0.5, 0.8)],
    8: [(x, y) for y in (0.25, 0.75) for x in (0.14, 0.38, 0.62, 0.86)],
    9: [(x, y) for y in (0.17, 0.5, 0.83) for x in (0.2, 0.5, 0.8)],
}
CIRCLE_RADIUS = {1: 22, 2: 13, 3: 10, 4: 11, 5: 9.5, 6: 9.5, 7: 8, 8: 8, 9: 8.5}
CIRCLE_COLOURS = {1: [RED], 2: [GREEN, BLUE], 3: [BLUE, RED, GREEN], 4: [BLUE, GREEN, GREEN, BLUE],
                  5: [BLUE, GREEN, RED, GREEN, BLUE], 6: [GREEN, GREEN, RED, RED, RED, RED],
                  7: [GREEN, GREEN, GREEN, RED, RED, RED, RED], 8: [BLUE] * 8,
                  9: [BLUE, BLUE, BLUE, RED, RED, RED, GREEN, GREEN, GREEN]}
# The inner box the symbols fill: x, y, width, height of the face at 1x.
BOX = (6, 7, 48, 68)


def font(size):
    return ImageFont.truetype(FONT, size * S, index=0)


def blank(face):
    """A tile: shadow, green body and, above it, the face colour (ivory, or the back's green)."""
    image = Image.new("RGBA", (W * S, H * S), (0, 0, 0, 0))
    shadow = Image.new("RGBA", image.size, (0, 0, 0, 0))
    ImageDraw.Draw(shadow).rounded_rectangle((3 * S, 5 * S, 63 * S, 87 * S), 8 * S, fill=(0, 0, 0, 110))
    image.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(1.5 * S)))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle((0, 4 * S, 60 * S, 86 * S), 8 * S, fill=BODY_DARK)
    draw.rounded_rectangle((0, 2 * S, 60 * S, 84 * S), 8 * S, fill=BODY)
    draw.rounded_rectangle((0, 0, 60 * S, 81 * S), 8 * S, fill=face, outline=IVORY_EDGE, width=S)
    return image, draw


def at(fx, fy):
    x, y, w, h = BOX
    return (x + fx * w) * S, (y + fy * h) * S


def text(draw, xy, glyph, size, colour):
    draw.text(xy, glyph, font=font(size), fill=colour, anchor="mm", stroke_width=S // 2, stroke_fill=colour)


def circle(draw, cx, cy, r, colour):
    r *= S
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=colour)
    draw.ellipse((cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72), fill=IVORY)
    draw.ellipse((cx - r * 0.5, cy - r * 0.5, cx + r * 0.5, cy + r * 0.5), fill=colour)
    draw.ellipse((cx - r * 0.18, cy - r * 0.18, cx + r * 0.18, cy + r * 0.18), fill=IVORY)


def stick(draw, cx, cy, width, height, colour, dark):
    w, h = width * S / 2, height * S / 2
    draw.rounded_rectangle((cx - w, cy - h, cx + w, cy + h), w, fill=colour, outline=dark, width=S)
    for fy in (-0.5, 0.0, 0.5):  # the nodes of the stem
        y = cy + fy * h * 1.6
        draw.line((cx - w, y, cx + w, y), fill=dark, width=S)
    draw.line((cx, cy - h + w, cx, cy + h - w), fill=IVORY, width=max(1, S // 2))


def characters(rank):
    image, draw = blank(IVORY)
    text(draw, (30 * S, 24 * S), NUMERALS[rank - 1], 24, INK)
    text(draw, (30 * S, 58 * S), "萬", 28, RED)
    return image


def circles(rank):
    image, draw = blank(IVORY)
    for (fx, fy), colour in zip(GRID[rank], CIRCLE_COLOURS[rank]):
        circle(draw, *at(fx, fy), CIRCLE_RADIUS[rank], colour)
    return image


def bamboo(rank):
    image, draw = blank(IVORY)
    if rank == 1:
        stick(draw, *at(0.5, 0.55), 14, 56, GREEN, GREEN_DARK)
        circle(draw, *at(0.5, 0.12), 7, RED)
        return image
    height = 18 if rank in (7, 9) else 26
    for index, (fx, fy) in enumerate(STICKS[rank]):
        red = (rank == 5 and index == 2) or (rank == 7 and index == 0) or (rank == 9 and index % 3 == 1)
        stick(draw, *at(fx, fy), 8, height, RED if red else GREEN, GREEN_DARK)
    return image


def honour(index):
    glyph, colour = HONOURS[index]
    image, draw = blank(IVORY)
    if glyph == "白":
        draw.rectangle((12 * S, 12 * S, 48 * S, 69 * S), outline=BLUE, width=2 * S)
    text(draw, (30 * S, 40 * S), glyph, 34 if glyph != "白" else 26, colour)
    return image


def back():
    image, draw = blank(BODY)
    draw.rounded_rectangle((5 * S, 5 * S, 55 * S, 76 * S), 5 * S, outline=(96, 170, 128, 255), width=S)
    return image


def faces():
    """(name, image) for every tile code in order, then "back"; each W x H."""
    made = []
    for suit, draw in ((1, characters), (2, circles), (3, bamboo)):
        made += [(str(suit * 10 + rank), draw(rank)) for rank in range(1, 10)]
    made += [(str(41 + index), honour(index)) for index in range(len(HONOURS))]
    made.append(("back", back()))
    return [(name, image.resize((W, H), Image.Resampling.LANCZOS)) for name, image in made]


def write(bundles):
    """Writes the sheet UI/tiles.png (+ .json) into the bundle sources folder `bundles`."""
    write_sheet(bundles + "/UI/tiles", [(name, image, None) for name, image in faces()], columns=9)
