"""The playroom's jigsaw pictures: one scene per picture, cut into 16 pieces.

A manifest entry with the shape `puzzle` is read by the numbers in its name:

    BP_JigSaw2_Front.png      the whole of picture 2 (the finished board)
    BP_JigSaw2_Back.png       the same, faded, with the pieces' outlines (faint=yes)
    BP_JigSaw2_Use5.png       piece 5 of picture 2, as it lies on the board
    BP_JIgSaw2_Thumb5.png     the same piece, shrunk to the picture's size

A piece is the part of the picture around its target on the board, so
pieces laid on their targets show the whole picture. The board lies at
(611, 373) in the design area; the targets are the game's own.
"""
import re

from PIL import Image, ImageDraw

from . import colours

BOARD_CENTRE = (611, 373)
PIECE = 140  # the side of a piece on the board, in design units

# Board targets of pieces 1..16, row by row from the top left (design units).
TARGETS = [
    (406.65, 556.52), (542.61, 576.88), (679.71, 556.52), (792.81, 576.88),
    (428.36, 441.51), (543.75, 441.51), (679.71, 440.31), (812.24, 441.51),
    (406.65, 306.13), (544.89, 306.13), (679.71, 304.93), (792.81, 306.13),
    (428.36, 168.36), (543.75, 189.92), (678.56, 167.16), (814.52, 191.12),
]

# Each picture: sky, ground and sun colours, and what stands on the ground.
SCENES = {
    1: ((120, 190, 245), (90, 170, 70), (255, 205, 40), "house"),
    2: ((250, 180, 120), (230, 200, 120), (255, 120, 60), "boat"),
    3: ((40, 50, 110), (60, 110, 90), (240, 240, 200), "tree"),
}


def _numbers(name):
    return [int(n) for n in re.findall(r"\d+", name)]


def _scene(number, w, h):
    """Picture `number` at w x h: sky, sun, ground, a thing on the ground, the number."""
    sky, ground, sun, thing = SCENES.get(number, SCENES[1])
    img = Image.new("RGBA", (w, h), sky + (255,))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], 30, outline=colours.scale(sky, 0.5) + (255,), width=8)
    d.ellipse([w * 0.68, h * 0.08, w * 0.92, h * 0.33], fill=sun + (255,), outline=colours.scale(sun, 0.7) + (255,),
              width=6)
    d.polygon([(0, h * 0.62), (w * 0.3, h * 0.5), (w * 0.6, h * 0.6), (w, h * 0.48), (w, h), (0, h)],
              fill=ground + (255,))
    dark = (60, 40, 40, 255)
    if thing == "house":
        d.rectangle([w * 0.18, h * 0.45, w * 0.48, h * 0.8], fill=(230, 90, 80, 255), outline=dark, width=6)
        d.polygon([(w * 0.13, h * 0.46), (w * 0.33, h * 0.25), (w * 0.53, h * 0.46)], fill=(150, 60, 50, 255),
                  outline=dark)
        d.rectangle([w * 0.29, h * 0.62, w * 0.37, h * 0.8], fill=(120, 80, 40, 255))
    elif thing == "boat":
        d.rectangle([0, h * 0.66, w, h], fill=(70, 130, 210, 255))
        d.polygon([(w * 0.15, h * 0.62), (w * 0.65, h * 0.62), (w * 0.55, h * 0.75), (w * 0.25, h * 0.75)],
                  fill=(160, 80, 40, 255), outline=dark)
        d.line([(w * 0.4, h * 0.62), (w * 0.4, h * 0.2)], fill=dark, width=8)
        d.polygon([(w * 0.41, h * 0.22), (w * 0.62, h * 0.56), (w * 0.41, h * 0.56)], fill=(250, 250, 250, 255),
                  outline=dark)
    else:
        d.rectangle([w * 0.3, h * 0.5, w * 0.38, h * 0.85], fill=(110, 70, 40, 255))
        d.ellipse([w * 0.14, h * 0.18, w * 0.54, h * 0.58], fill=(50, 160, 60, 255), outline=dark, width=6)
        for k in range(6):
            x, y = w * (0.08 + 0.15 * k), h * (0.06 + 0.05 * (k % 3))
            d.ellipse([x, y, x + 10, y + 10], fill=(255, 255, 220, 255))
    from .images import _font  # the labels' font; images imports this module
    d.text((w * 0.72, h * 0.84), str(number), fill=(255, 255, 255, 255), stroke_width=6, stroke_fill=dark,
           font=_font(int(h * 0.14)), anchor="mm")
    return img


def _piece_box(piece, board_w, board_h):
    """Where piece `piece` (1..16) lies in the board picture (pixels, top-left origin)."""
    tx, ty = TARGETS[piece - 1]
    left = tx - PIECE / 2 - (BOARD_CENTRE[0] - board_w / 2)
    top = (BOARD_CENTRE[1] + board_h / 2) - (ty + PIECE / 2)
    return (round(left), round(top), round(left) + PIECE, round(top) + PIECE)


def _board_size(opts):
    w, h = opts.get("board", "560x540").split("x")
    return int(w), int(h)


def render(name, w, h, opts):
    numbers = _numbers(name)
    picture = numbers[0] if numbers else 1
    if len(numbers) < 2:
        img = _scene(picture, w, h)
        if opts.get("faint") == "yes":
            # Washed out towards white, so the placed pieces stand out on it.
            img = Image.blend(img, Image.new("RGBA", (w, h), (255, 255, 255, 255)), 0.6)
            d = ImageDraw.Draw(img)
            for p in range(1, 17):
                x0, y0, x1, y1 = _piece_box(p, w, h)
                d.rectangle([x0 + 4, y0 + 4, x1 - 4, y1 - 4], outline=(120, 120, 140, 255), width=3)
        return img
    board_w, board_h = _board_size(opts)
    piece = max(1, min(16, numbers[1]))
    cut = _scene(picture, board_w, board_h).crop(_piece_box(piece, board_w, board_h))
    ImageDraw.Draw(cut).rounded_rectangle([1, 1, PIECE - 2, PIECE - 2], 14, outline=(255, 255, 255, 255), width=4)
    if (w, h) != (PIECE, PIECE):
        cut = cut.resize((w, h), Image.Resampling.LANCZOS)
    return cut
