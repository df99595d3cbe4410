"""Placeholder pictures: a shape by role, a colour by name, the name on top.

Shapes are drawn at twice the size and scaled down, so their edges are
smooth; the label is drawn afterwards at full size so it stays crisp. Every
picture is RGBA and transparent outside its shape.
"""
import glob
import io
import math
import os
import random
import re

from PIL import Image, ImageChops, ImageDraw, ImageFont

from . import colours, motifs, pictures, pngsqueeze, puzzle, scenes

SUPERSAMPLE = 2
TIP_COLOUR = (230, 30, 40)
MIN_FONT = 7
# Shapes that 'mixed' picks from, by name.
MIXED_SHAPES = ("round", "circle", "star", "triangle", "diamond", "heart", "ellipse", "blob")

_FONT_CANDIDATES = (
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
)


def _find_font():
    for path in _FONT_CANDIDATES:
        if os.path.exists(path):
            return path
    found = sorted(glob.glob("/usr/share/fonts/**/*.ttf", recursive=True))
    preferred = [p for p in found if "DejaVuSans" in os.path.basename(p)]
    return (preferred or found or [None])[0]


_FONT_PATH = _find_font()
_font_cache = {}


def font_description():
    return _FONT_PATH or "Pillow's built-in font"


def _font(size):
    if size not in _font_cache:
        if _FONT_PATH:
            _font_cache[size] = ImageFont.truetype(_FONT_PATH, size)
        else:
            try:
                _font_cache[size] = ImageFont.load_default(size)  # Pillow 10.1 and later
            except TypeError:
                _font_cache[size] = ImageFont.load_default()
    return _font_cache[size]


# --- Labels -----------------------------------------------------------------

def _tokens(text):
    """Pieces a label may break after: '_', '-', ' ', and a lower-to-upper step."""
    pieces = re.findall(r"[^_\- ]+[_\- ]*|[_\- ]+", text)
    out = []
    for piece in pieces:
        out.extend(p for p in re.split(r"(?<=[a-z0-9])(?=[A-Z])", piece) if p)
    return out


def _text_width(draw, text, font, stroke):
    x0, _, x1, _ = draw.textbbox((0, 0), text, font=font, stroke_width=stroke)
    return x1 - x0


def _wrap(draw, tokens, font, stroke, max_width):
    lines, line = [], ""
    for token in tokens:
        trial = line + token
        if line and _text_width(draw, trial, font, stroke) > max_width:
            lines.append(line)
            line = token
        else:
            line = trial
    if line:
        lines.append(line)
    return [l.strip("_- ") or l for l in lines]


def _fit_label(text, box_w, box_h):
    """The largest font and line breaks that fit the text in the box, or None."""
    probe = ImageDraw.Draw(Image.new("L", (1, 1)))
    tokens = _tokens(text)
    size = max(MIN_FONT, min(int(box_h * 0.5), int(box_w * 0.45), 64))
    while size >= MIN_FONT:
        font = _font(size)
        stroke = max(1, size // 12)
        lines = _wrap(probe, tokens, font, stroke, box_w)
        line_h = size * 1.12 + 2 * stroke
        widest = max(_text_width(probe, l, font, stroke) for l in lines)
        if widest <= box_w and line_h * len(lines) <= box_h:
            return font, stroke, lines, line_h
        if not _FONT_PATH:
            return font, stroke, lines, line_h  # the built-in font has one size
        size = size - 1 if size <= 16 else int(size * 0.9)
    return None


def _draw_label(img, text, box, fill_rgb, rotate=False):
    """Writes `text` centred in `box` (x0, y0, x1, y1) of `img`, shrunk to fit."""
    x0, y0, x1, y1 = box
    w, h = int(x1 - x0), int(y1 - y0)
    if rotate:
        w, h = h, w
    if w < 10 or h < MIN_FONT:
        return False
    fitted = _fit_label(text, w, h)
    if fitted is None:
        return False
    font, stroke, lines, line_h = fitted
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    ink, outline = colours.text_colours(fill_rgb)
    top = (h - line_h * len(lines)) / 2 + line_h / 2
    for i, line in enumerate(lines):
        # Centred by the line's measured box: the built-in font knows no anchors.
        bx0, by0, bx1, by1 = draw.textbbox((0, 0), line, font=font, stroke_width=stroke)
        at = (w / 2 - (bx0 + bx1) / 2, top + i * line_h - (by0 + by1) / 2)
        draw.text(at, line, font=font, fill=ink + (255,), stroke_width=stroke, stroke_fill=outline + (255,))
    if rotate:
        layer = layer.transpose(Image.Transpose.ROTATE_90)
    holder = Image.new("RGBA", img.size, (0, 0, 0, 0))
    holder.paste(layer, (int(x0), int(y0)))
    img.alpha_composite(holder)
    return True


# --- Shapes -------------------------------------------------------------------
# Each shape draws on a canvas of the supersampled size and returns the box
# (x0, y0, x1, y1) where its label goes, in canvas pixels.

class Canvas:
    def __init__(self, w, h, fill, edge, opts):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)
        self.fill, self.edge, self.opts = fill, edge + (255,), opts
        self.m = min(w, h)
        self.ew = max(SUPERSAMPLE, round(self.m * 0.04))  # outline width

    def band(self, default):
        return max(2 * self.ew, round(self.m * float(self.opts.get("band", default))))

    def clear(self, xy, ellipse=False, radius=0):
        none = (0, 0, 0, 0)
        if ellipse:
            self.draw.ellipse(xy, fill=none)
        else:
            self.draw.rounded_rectangle(xy, radius, fill=none)

    def outlined_polygon(self, pts):
        closed = list(pts) + [pts[0], pts[1]]
        self.draw.polygon(pts, fill=self.edge)
        self.draw.line(closed, fill=self.edge, width=2 * self.ew, joint="curve")
        self.draw.polygon(pts, fill=self.fill)

    def unit_polygon(self, unit_pts):
        """Polygon from points in 0..1, kept one outline width inside the canvas."""
        e = self.ew
        pts = [(e + x * (self.w - 1 - 2 * e), e + y * (self.h - 1 - 2 * e)) for x, y in unit_pts]
        self.outlined_polygon(pts)

    def inset_box(self, fx, fy):
        """The central box covering fx x fy of the canvas."""
        return (self.w * (1 - fx) / 2, self.h * (1 - fy) / 2, self.w * (1 + fx) / 2, self.h * (1 + fy) / 2)


def _shape_rounded(c, radius_frac, edge_frac=None):
    ew = c.ew if edge_frac is None else max(SUPERSAMPLE, round(c.m * edge_frac))
    r = c.m * radius_frac
    c.draw.rounded_rectangle([0, 0, c.w - 1, c.h - 1], r, fill=c.edge)
    c.draw.rounded_rectangle([ew, ew, c.w - 1 - ew, c.h - 1 - ew], max(0, r - ew), fill=c.fill)
    pad = ew + r * 0.3
    return (pad, pad, c.w - pad, c.h - pad)


def shape_panel(c):
    return _shape_rounded(c, 0.12, 0.045)


def shape_round(c):
    return _shape_rounded(c, 0.2)


def shape_button(c):
    box = _shape_rounded(c, 0.28, 0.05)
    ew = max(SUPERSAMPLE, round(c.m * 0.05))
    shine = colours.mix(c.fill, (255, 255, 255), 0.35) + (c.fill[3],)
    r = c.m * 0.28
    c.draw.rounded_rectangle([2 * ew, 2 * ew, c.w - 1 - 2 * ew, c.h * 0.45], max(0, r - 2 * ew), fill=shine)
    return box


def shape_bar(c):
    ew = max(1, c.ew // 2)
    c.draw.rectangle([0, 0, c.w - 1, c.h - 1], fill=c.edge)
    c.draw.rectangle([ew, ew, c.w - 1 - ew, c.h - 1 - ew], fill=c.fill)
    return (ew, ew, c.w - ew, c.h - ew)


def shape_ellipse(c):
    c.draw.ellipse([0, 0, c.w - 1, c.h - 1], fill=c.edge)
    c.draw.ellipse([c.ew, c.ew, c.w - 1 - c.ew, c.h - 1 - c.ew], fill=c.fill)
    return c.inset_box(0.72, 0.66)


def shape_circle(c):
    x0, y0 = (c.w - c.m) / 2, (c.h - c.m) / 2
    c.draw.ellipse([x0, y0, x0 + c.m - 1, y0 + c.m - 1], fill=c.edge)
    c.draw.ellipse([x0 + c.ew, y0 + c.ew, x0 + c.m - 1 - c.ew, y0 + c.m - 1 - c.ew], fill=c.fill)
    k = c.m * 0.36
    return (c.w / 2 - k, c.h / 2 - k, c.w / 2 + k, c.h / 2 + k)


def shape_ring(c):
    bw = c.band(0.18)
    shape_ellipse(c)
    inner = [bw, bw, c.w - 1 - bw, c.h - 1 - bw]
    c.draw.ellipse([bw - c.ew, bw - c.ew, c.w - 1 - bw + c.ew, c.h - 1 - bw + c.ew], fill=c.edge)
    c.clear(inner, ellipse=True)
    return (c.w * 0.25, c.ew, c.w * 0.75, bw)


def shape_frame(c):
    bw = c.band(0.1)
    r = c.m * 0.06
    c.draw.rounded_rectangle([0, 0, c.w - 1, c.h - 1], r, fill=c.edge)
    c.draw.rounded_rectangle([c.ew, c.ew, c.w - 1 - c.ew, c.h - 1 - c.ew], r, fill=c.fill)
    c.draw.rounded_rectangle([bw - c.ew, bw - c.ew, c.w - 1 - bw + c.ew, c.h - 1 - bw + c.ew], r, fill=c.edge)
    c.clear([bw, bw, c.w - 1 - bw, c.h - 1 - bw], radius=r)
    return (bw, c.ew * 0.3, c.w - bw, bw - c.ew * 0.3)


def _star_points(n, inner):
    pts = []
    for k in range(2 * n):
        a = math.radians(-90 + 180 * k / n)
        rad = 1.0 if k % 2 == 0 else inner
        pts.append((0.5 + 0.5 * rad * math.cos(a), 0.53 + 0.5 * rad * math.sin(a)))
    return pts


def shape_star(c):
    c.unit_polygon(_star_points(5, 0.45))
    return c.inset_box(0.42, 0.34)


def shape_heart(c):
    pts = []
    for i in range(96):
        t = 2 * math.pi * i / 96
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((0.5 + x / 34, 0.42 - y / 31))
    c.unit_polygon(pts)
    return (c.w * 0.22, c.h * 0.22, c.w * 0.78, c.h * 0.62)


def _directed(unit_pts, direction):
    """Points drawn for 'down' (or 'up' for triangles) turned to `direction`."""
    turn = {
        "down": lambda x, y: (x, y),
        "up": lambda x, y: (x, 1 - y),
        "right": lambda x, y: (y, x),
        "left": lambda x, y: (1 - y, x),
    }[direction]
    return [turn(x, y) for x, y in unit_pts]


def _direction(c, default):
    d = c.opts.get("dir", default)
    if d not in ("up", "down", "left", "right"):
        raise ValueError(f"unknown dir '{d}'")
    return d


def shape_arrow(c):
    d = _direction(c, "down")
    down = [(0.32, 0.0), (0.68, 0.0), (0.68, 0.5), (0.98, 0.5), (0.5, 1.0), (0.02, 0.5), (0.32, 0.5)]
    c.unit_polygon(_directed(down, d))
    shaft = {"down": (0.32, 0.02, 0.68, 0.5), "up": (0.32, 0.5, 0.68, 0.98),
             "right": (0.02, 0.32, 0.5, 0.68), "left": (0.5, 0.32, 0.98, 0.68)}[d]
    return (shaft[0] * c.w, shaft[1] * c.h, shaft[2] * c.w, shaft[3] * c.h)


def shape_triangle(c):
    d = _direction(c, "up")
    apex = {"up": [(0.5, 0.0), (1.0, 1.0), (0.0, 1.0)], "down": [(0.5, 1.0), (1.0, 0.0), (0.0, 0.0)],
            "left": [(0.0, 0.5), (1.0, 0.0), (1.0, 1.0)], "right": [(1.0, 0.5), (0.0, 0.0), (0.0, 1.0)]}[d]
    c.unit_polygon(apex)
    boxes = {"up": (0.3, 0.5, 0.7, 0.92), "down": (0.3, 0.08, 0.7, 0.5),
             "left": (0.5, 0.3, 0.92, 0.7), "right": (0.08, 0.3, 0.5, 0.7)}[d]
    return (boxes[0] * c.w, boxes[1] * c.h, boxes[2] * c.w, boxes[3] * c.h)


def shape_diamond(c):
    c.unit_polygon([(0.5, 0.0), (1.0, 0.5), (0.5, 1.0), (0.0, 0.5)])
    return c.inset_box(0.5, 0.5)


def shape_drop(c):
    pts = [(0.5, 0.0)]
    for i in range(0, 41):
        a = math.radians(-30 + 240 * i / 40)  # round bottom, from right to left
        pts.append((0.5 + 0.5 * math.cos(a), 0.64 + 0.36 * math.sin(a)))
    c.unit_polygon(pts)
    return (c.w * 0.18, c.h * 0.45, c.w * 0.82, c.h * 0.9)


def _blobs(c, circles):
    """Draws the union of circles (centre x, centre y, radius, in pixels) with one outline."""
    for x, y, r in circles:
        c.draw.ellipse([x - r, y - r, x + r, y + r], fill=c.edge)
    for x, y, r in circles:
        r -= c.ew
        c.draw.ellipse([x - r, y - r, x + r, y + r], fill=c.fill)


def shape_blob(c, rng):
    """A stain: a few overlapping circles, laid out by the name's own random numbers."""
    rx, ry = c.w / 2, c.h / 2
    circles = [(rx, ry, c.m * 0.36)]
    for _ in range(rng.randint(4, 6)):
        r = c.m * rng.uniform(0.18, 0.32)
        x = r + rng.random() * max(1.0, c.w - 2 * r)
        y = r + rng.random() * max(1.0, c.h - 2 * r)
        circles.append((x, y, r))
    _blobs(c, circles)
    return c.inset_box(0.7, 0.55)


def shape_hand(c):
    """A pointing hand whose index fingertip is the top-left corner."""
    w, h, m = c.w, c.h, min(c.w, c.h)
    fr = 0.12 * w  # finger radius
    knuckles = [(0.60 * w, 0.47 * h, 0.10 * m), (0.75 * w, 0.50 * h, 0.10 * m), (0.89 * w, 0.56 * h, 0.09 * m)]
    thumb = (0.36 * w, 0.72 * h, 0.11 * m)
    palm = [0.40 * w, 0.46 * h, w - 1 - c.ew, h - 1 - c.ew]
    finger = [(fr + 1, fr + 1), (0.56 * w, 0.56 * h)]
    circles = knuckles + [thumb, (fr + 1, fr + 1, fr)]

    def layer(grow, colour):
        for x, y, r in circles:
            r += grow
            c.draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
        c.draw.rounded_rectangle([palm[0] - grow, palm[1] - grow, palm[2] + grow, palm[3] + grow],
                                 0.2 * m + grow, fill=colour)
        c.draw.line(finger, fill=colour, width=int(2 * (fr + grow)))

    layer(0, c.edge)
    layer(-c.ew, c.fill)
    nail = fr * 0.45
    c.draw.ellipse([fr + 1 - nail * 1.4, fr + 1 - nail * 1.4, fr + 1 + nail * 0.2, fr + 1 + nail * 0.2],
                   fill=colours.mix(c.fill, (255, 255, 255), 0.6) + (255,))
    return (0.44 * w, 0.6 * h, 0.95 * w, 0.92 * h)


def shape_fish(c):
    d = _direction(c, "left")
    w, h = c.w, c.h
    tail = [(0.70 * w, 0.5 * h), (w - 1 - c.ew, 0.12 * h), (w - 1 - c.ew, 0.88 * h)]
    c.outlined_polygon(tail)
    c.draw.ellipse([0, 0.08 * h, 0.80 * w, 0.92 * h], fill=c.edge)
    c.draw.ellipse([c.ew, 0.08 * h + c.ew, 0.80 * w - c.ew, 0.92 * h - c.ew], fill=c.fill)
    er = 0.06 * min(w, h)
    c.draw.ellipse([0.17 * w - er, 0.32 * h - er, 0.17 * w + er, 0.32 * h + er], fill=(20, 20, 30, 255))
    if d == "right":
        c.img = c.img.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
        c.draw = ImageDraw.Draw(c.img)
        return (0.3 * w, 0.3 * h, 0.82 * w, 0.72 * h)
    return (0.18 * w, 0.3 * h, 0.7 * w, 0.72 * h)


SKIN = (242, 201, 160, 255)
HAIR = (107, 66, 38, 255)
INK = (50, 35, 45, 255)


def _friendly_face(c, cx, cy, r, draw_hair=True):
    """A round face with hair, eyes that shine, pink cheeks and a smile."""
    d, ew = c.draw, c.ew
    if draw_hair:
        d.ellipse([cx - r * 1.18, cy - r * 1.2, cx + r * 1.18, cy + r * 0.9], fill=HAIR)
    d.ellipse([cx - r * 1.08, cy - r * 0.2, cx - r * 0.82, cy + r * 0.2], fill=SKIN)  # ears
    d.ellipse([cx + r * 0.82, cy - r * 0.2, cx + r * 1.08, cy + r * 0.2], fill=SKIN)
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=colours.scale(SKIN, 0.85) + (255,))
    d.ellipse([cx - r + ew, cy - r + ew, cx + r - ew, cy + r - ew], fill=SKIN)
    if draw_hair:
        d.chord([cx - r * 1.02, cy - r * 1.08, cx + r * 1.02, cy + r * 0.2], 180, 360, fill=HAIR)
    er = r * 0.13
    for ex in (-0.38, 0.38):
        x, y = cx + ex * r, cy + r * 0.08
        d.ellipse([x - er, y - er * 1.2, x + er, y + er * 1.2], fill=INK)
        d.ellipse([x - er * 0.2, y - er * 0.9, x + er * 0.5, y - er * 0.2], fill=(255, 255, 255, 255))
        d.ellipse([x - er * 1.9 + (er * 0.3 if ex < 0 else -er * 0.3), y + r * 0.22, x + er * 1.9, y + r * 0.42],
                  fill=(255, 150, 160, 180))
    d.arc([cx - r * 0.35, cy + r * 0.2, cx + r * 0.35, cy + r * 0.62], 20, 160, fill=(200, 60, 80, 255),
          width=max(2, int(r * 0.08)))


def shape_person(c):
    """A smiling figure in a dress, arms at her sides; eyes at 30 % of the
    height from the top (or `eyes=FRACTION`), where the game's blink and
    face layers sit."""
    w, h = c.w, c.h
    r = min(w * 0.3, h * 0.12)
    cy = h * float(c.opts.get("eyes", 0.3)) - r * 0.08
    dress, edge = c.fill, c.edge
    neck = cy + r * 0.95
    in_bed = c.opts.get("pose") == "inbed"
    if in_bed:  # the pillow behind her head and shoulders
        c.draw.rounded_rectangle([w * 0.02, cy - r * 1.6, w * 0.98, neck + r * 1.4], r * 0.5,
                                 fill=(250, 250, 255, 255), outline=(200, 200, 220, 255), width=2 * c.ew)

    def arms():
        for side in (-1, 1):
            x = w / 2 + side * w * 0.34
            c.draw.rounded_rectangle([x - w * 0.07, neck + r * 0.3, x + w * 0.07, h * 0.72], w * 0.07, fill=SKIN)

    if not in_bed:
        arms()
    c.draw.polygon([(w * 0.3, neck), (w * 0.7, neck), (w * 0.9, h * 0.88), (w * 0.1, h * 0.88)], fill=edge)
    c.draw.polygon([(w * 0.31 + c.ew, neck + c.ew), (w * 0.69 - c.ew, neck + c.ew),
                    (w * 0.9 - 2 * c.ew, h * 0.88 - c.ew), (w * 0.1 + 2 * c.ew, h * 0.88 - c.ew)], fill=dress)
    c.draw.rounded_rectangle([w * 0.3, neck, w * 0.7, neck + r * 0.5], r * 0.2, fill=dress)
    if in_bed:
        # Her round belly, then the blanket from her hips down over the bed's
        # edge, and her arms lying on it.
        c.draw.ellipse([w * 0.22, h * 0.36, w * 0.78, h * 0.6], fill=edge)
        c.draw.ellipse([w * 0.22 + c.ew, h * 0.36 + c.ew, w * 0.78 - c.ew, h * 0.6 - c.ew], fill=dress)
        blanket = (120, 200, 120, 255)
        c.draw.rounded_rectangle([0, h * 0.56, w - 1, h - 1], r * 0.4, fill=colours.scale(blanket, 0.7) + (255,))
        c.draw.rounded_rectangle([c.ew * 2, h * 0.56 + c.ew * 2, w - 1 - c.ew * 2, h - 1], r * 0.35, fill=blanket)
        for k in (0.2, 0.4, 0.6, 0.8):
            c.draw.line([(w * k, h * 0.6), (w * k, h - 1)], fill=colours.scale(blanket, 1.15) + (255,), width=3 * c.ew)
        arms()
    else:
        for x in (0.36, 0.64):  # legs and shoes
            c.draw.rectangle([w * x - w * 0.05, h * 0.88, w * x + w * 0.05, h * 0.96], fill=SKIN)
            c.draw.ellipse([w * x - w * 0.09, h * 0.94, w * x + w * 0.09, h - 1], fill=INK)
    _friendly_face(c, w / 2, cy, r)
    return (0.2 * w, h * 0.5, 0.8 * w, h * 0.85)


def shape_face(c):
    w, h = c.w, c.h
    r = min(w, h) * 0.42
    _friendly_face(c, w / 2, h * 0.52, r, draw_hair=False)
    return (0.18 * w, 0.74 * h, 0.82 * w, 0.92 * h)


def shape_tick(c):
    pts = [(0.08 * c.w, 0.55 * c.h), (0.4 * c.w, 0.86 * c.h), (0.92 * c.w, 0.14 * c.h)]
    width = int(0.2 * c.m)
    c.draw.line(pts, fill=c.edge, width=width + 2 * c.ew, joint="curve")
    c.draw.line(pts, fill=c.fill, width=width, joint="curve")
    return (0, 0, c.w * 0.55, c.h * 0.42)


def shape_net(c):
    r = c.m * 0.05
    ew = c.ew
    c.draw.rounded_rectangle([0, 0, c.w - 1, c.h - 1], r, outline=c.edge, width=2 * ew)
    step = max(8 * ew, round(c.m / 8))
    for x in range(step, c.w - 1, step):
        c.draw.line([(x, 0), (x, c.h - 1)], fill=c.fill, width=ew)
    for y in range(step, c.h - 1, step):
        c.draw.line([(0, y), (c.w - 1, y)], fill=c.fill, width=ew)
    return c.inset_box(0.6, 0.18)


SHAPES = {
    "panel": shape_panel, "button": shape_button, "round": shape_round, "bar": shape_bar,
    "ellipse": shape_ellipse, "circle": shape_circle, "ring": shape_ring, "frame": shape_frame,
    "star": shape_star, "heart": shape_heart, "arrow": shape_arrow, "triangle": shape_triangle,
    "diamond": shape_diamond, "drop": shape_drop, "hand": shape_hand, "fish": shape_fish,
    "person": shape_person, "face": shape_face, "tick": shape_tick, "net": shape_net,
}
ALL_SHAPES = sorted(set(SHAPES) | {"blob", "bg", "dot", "digit", "mixed", "puzzle"})


# --- Whole pictures -------------------------------------------------------------

def _background(w, h, fill, label):
    """A full-screen gradient with a border, a faint 100-unit grid and the name."""
    top = colours.mix(fill, (255, 255, 255), 0.5)
    bottom = colours.scale(fill, 0.78)
    mask = Image.linear_gradient("L").resize((w, h))
    img = Image.composite(Image.new("RGBA", (w, h), bottom + (255,)),
                          Image.new("RGBA", (w, h), top + (255,)), mask)
    grid = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(grid)
    small = _font(13)
    for x in range(100, w, 100):
        draw.line([(x, 0), (x, h)], fill=(0, 0, 0, 34), width=1)
        draw.text((x + 3, h - 26), str(x), font=small, fill=(0, 0, 0, 110))
    for y in range(100, h, 100):
        draw.line([(0, h - y), (w, h - y)], fill=(0, 0, 0, 34), width=1)
        draw.text((12, h - y + 2), str(y), font=small, fill=(0, 0, 0, 110))
    edge = colours.edge_of(fill)
    draw.rectangle([0, 0, w - 1, h - 1], outline=edge + (255,), width=8)
    img.alpha_composite(grid)
    if label:
        copies = max(1, math.ceil(w / 1300))
        for k in range(copies):
            cx = w * (2 * k + 1) / (2 * copies)
            box = (cx - 420, 22, cx + 420, 110)
            pill = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            ImageDraw.Draw(pill).rounded_rectangle(box, 24, fill=(255, 255, 255, 150))
            img.alpha_composite(pill)
            _draw_label(img, label, (box[0] + 16, box[1] + 6, box[2] - 16, box[3] - 6), (255, 255, 255))
    return img


def _dot(w, h, fill):
    """A soft round spot, for particle pictures and coloured drops."""
    grad = Image.radial_gradient("L").resize((w, h), Image.Resampling.BILINEAR)
    alpha = grad.point(lambda v: max(0, 255 - int(v * v / 65)))
    img = Image.new("RGBA", (w, h), fill[:3] + (255,))
    img.putalpha(ImageChops.multiply(alpha, Image.new("L", (w, h), fill[3])))
    return img


def _digit(w, h, fill, name, label):
    """The outline of the number at the end of the name, open inside."""
    match = re.search(r"(\d+)\D*$", name)
    text = match.group(1) if match else "?"
    size = int(h * 0.95)
    while size > MIN_FONT and _text_width(ImageDraw.Draw(Image.new("L", (1, 1))), text, _font(size), 0) > w * 0.9:
        size -= 4
    font = _font(size)
    stroke = max(3, size // 16)
    outer, inner = Image.new("L", (w, h), 0), Image.new("L", (w, h), 0)
    ImageDraw.Draw(outer).text((w / 2, h / 2), text, font=font, fill=255, stroke_width=stroke,
                               stroke_fill=255, anchor="mm")
    ImageDraw.Draw(inner).text((w / 2, h / 2), text, font=font, fill=255, anchor="mm")
    img = Image.new("RGBA", (w, h), fill[:3] + (255,))
    img.putalpha(ImageChops.subtract(outer, inner))
    if label:
        _draw_label(img, label, (w * 0.05, h * 0.9, w * 0.95, h), fill)
    return img


def _tip(img, where):
    """A red dot on the working end of a tool."""
    w, h = img.size
    r = max(3, round(min(w, h) * 0.08))
    spots = {"tl": (r + 1, r + 1), "tr": (w - r - 2, r + 1), "bl": (r + 1, h - r - 2), "br": (w - r - 2, h - r - 2),
             "l": (r + 1, h / 2), "r": (w - r - 2, h / 2), "t": (w / 2, r + 1), "b": (w / 2, h - r - 2)}
    if where not in spots:
        raise ValueError(f"unknown tip '{where}'")
    x, y = spots[where]
    dot = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(dot).ellipse([x - r, y - r, x + r, y + r], fill=TIP_COLOUR + (255,), outline=(255, 255, 255, 255),
                                width=max(1, r // 3))
    img.alpha_composite(dot)


def _keep_half(img, part, box):
    w, h = img.size
    if part == "bottom":
        img.paste((0, 0, 0, 0), (0, 0, w, h // 2))
        return (box[0], max(box[1], h / 2), box[2], box[3])
    if part == "top":
        img.paste((0, 0, 0, 0), (0, (h + 1) // 2, w, h))
        return (box[0], box[1], box[2], min(box[3], h / 2))
    raise ValueError(f"unknown part '{part}'")


# Shapes that become the picture of what the name says (an emoji or a
# drawing); the others keep their shape and take only its colour.
PICTURE_SHAPES = ("round", "mixed", "circle", "ellipse")
# How much longer than wide a box may be and still take a picture: past it
# the shape stays, in the picture's colour.
LONGEST_PICTURE = 2.6


def _eyes(c):
    """Two friendly eyes with a shine, side by side."""
    w, h = c.w, c.h
    r = min(h * 0.48, w * 0.16)
    for cx in (w * 0.25, w * 0.75):
        c.draw.ellipse([cx - r, h / 2 - r, cx + r, h / 2 + r], fill=c.fill)
        s = r * 0.35
        c.draw.ellipse([cx - r * 0.2 - s, h / 2 - r * 0.3 - s, cx - r * 0.2 + s, h / 2 - r * 0.3 + s],
                       fill=(255, 255, 255, 255))
    return (0, 0, w, h)


def _smile(c):
    w, h = c.w, c.h
    c.draw.chord([0, -h, w - 1, h - 1], 0, 180, fill=c.fill)
    c.draw.chord([w * 0.25, h * 0.35, w * 0.75, h - 1], 0, 180, fill=(255, 140, 150, 255))
    return (0, 0, w, h)


def _head(c):
    """Skin with ears and pink cheeks, for the skeletons' heads (their eyes
    and mouths are parts of their own); `curl=yes` adds a baby's curl."""
    w, h = c.w, c.h
    d = c.draw
    d.ellipse([0, h * 0.38, w * 0.16, h * 0.62], fill=c.edge)
    d.ellipse([w * 0.84, h * 0.38, w - 1, h * 0.62], fill=c.edge)
    d.ellipse([w * 0.06, 0, w * 0.94, h - 1], fill=c.edge)
    d.ellipse([w * 0.06 + c.ew, c.ew, w * 0.94 - c.ew, h - 1 - c.ew], fill=c.fill)
    for cx in (0.27, 0.73):
        d.ellipse([w * cx - w * 0.1, h * 0.6, w * cx + w * 0.1, h * 0.72], fill=(255, 150, 160, 170))
    if c.opts.get("curl") == "yes":
        d.arc([w * 0.42, -h * 0.02, w * 0.6, h * 0.16], 90, 400, fill=HAIR, width=max(3, int(w * 0.04)))
    return (0, 0, w, h)


def _dress(c):
    w, h = c.w, c.h
    c.draw.polygon([(w * 0.22, 0), (w * 0.78, 0), (w - 1, h - 1), (0, h - 1)], fill=c.edge)
    c.draw.polygon([(w * 0.22 + c.ew, c.ew), (w * 0.78 - c.ew, c.ew), (w - 1 - 2 * c.ew, h - 1 - c.ew),
                    (2 * c.ew, h - 1 - c.ew)], fill=c.fill)
    belt = colours.mix(c.fill, (255, 255, 255), 0.5) + (255,)
    c.draw.rectangle([w * 0.17, h * 0.3, w * 0.83, h * 0.36], fill=belt)
    return (0, 0, w, h)


def _window(c):
    """The `window=CX,CY,W,H` option (picture pixels from the top left), or None."""
    if "window" not in c.opts:
        return None
    cx, cy, w, h = (float(v) * SUPERSAMPLE for v in c.opts["window"].split(","))
    return cx, cy, w, h


def _baby(c):
    """A sitting baby in a onesie, head up. With `window=CX,CY,W,H` the eyes
    are an opening there, for eyes the game lays under the picture."""
    w, h = c.w, c.h
    d = c.draw
    win = _window(c)
    eye_x, eye_y = (win[0], win[1]) if win else (w / 2, h * 0.27)
    r = min(w * 0.34, eye_y * 0.98)
    cy = eye_y + r * 0.05
    suit = c.fill
    d.ellipse([w * 0.14, cy + r * 0.6, w * 0.86, h - 1], fill=c.edge)
    d.ellipse([w * 0.14 + c.ew, cy + r * 0.6 + c.ew, w * 0.86 - c.ew, h - 1 - c.ew], fill=suit)
    for side in (-1, 1):
        ax = w / 2 + side * w * 0.36
        d.ellipse([ax - w * 0.1, cy + r * 1.1, ax + w * 0.1, cy + r * 1.9], fill=SKIN)
    for side in (-1, 1):
        fx = w / 2 + side * w * 0.2
        d.ellipse([fx - w * 0.12, h * 0.86, fx + w * 0.12, h - 1], fill=SKIN)
    d.ellipse([eye_x - r * 1.08, cy - r * 0.2, eye_x - r * 0.82, cy + r * 0.2], fill=SKIN)
    d.ellipse([eye_x + r * 0.82, cy - r * 0.2, eye_x + r * 1.08, cy + r * 0.2], fill=SKIN)
    d.ellipse([eye_x - r, cy - r, eye_x + r, cy + r], fill=colours.scale(SKIN, 0.85) + (255,))
    d.ellipse([eye_x - r + c.ew, cy - r + c.ew, eye_x + r - c.ew, cy + r - c.ew], fill=SKIN)
    d.arc([eye_x - r * 0.12, cy - r * 1.02, eye_x + r * 0.2, cy - r * 0.7], 90, 400, fill=HAIR,
          width=max(3, int(r * 0.07)))
    for ex in (-0.55, 0.55):
        d.ellipse([eye_x + ex * r - r * 0.2, cy + r * 0.3, eye_x + ex * r + r * 0.2, cy + r * 0.5],
                  fill=(255, 150, 160, 170))
    if win:
        # Two round openings, where the "eyes" shape of the window's size draws its eyes.
        _, _, ww, wh = win
        hole = min(wh * 0.45, ww * 0.15)
        for ex in (-0.25, 0.25):
            x = eye_x + ex * ww
            d.ellipse([x - hole, eye_y - hole, x + hole, eye_y + hole], fill=(0, 0, 0, 0))
    else:
        for ex in (-0.35, 0.35):
            er = r * 0.12
            d.ellipse([eye_x + ex * r - er, eye_y - er, eye_x + ex * r + er, eye_y + er], fill=INK)
        d.arc([eye_x - r * 0.3, cy + r * 0.25, eye_x + r * 0.3, cy + r * 0.6], 20, 160, fill=(200, 60, 80, 255),
              width=max(2, int(r * 0.07)))
    return (0, 0, w, h)


def _onesie(c):
    """The baby's round body in a onesie: a collar and three buttons."""
    w, h = c.w, c.h
    d = c.draw
    d.ellipse([0, 0, w - 1, h - 1], fill=c.edge)
    d.ellipse([c.ew, c.ew, w - 1 - c.ew, h - 1 - c.ew], fill=c.fill)
    d.chord([w * 0.3, -h * 0.12, w * 0.7, h * 0.22], 0, 180, fill=(255, 255, 255, 255))
    for k in range(3):
        y = h * (0.35 + 0.15 * k)
        r = w * 0.035
        d.ellipse([w / 2 - r, y - r, w / 2 + r, y + r], fill=(255, 255, 255, 255))
    return (0, 0, w, h)


SHAPES["baby"] = _baby
SHAPES["onesie"] = _onesie
SHAPES["eyes"] = _eyes
SHAPES["head"] = _head
SHAPES["dress"] = _dress
SHAPES["smile"] = _smile
ALL_SHAPES = sorted(set(SHAPES) | {"blob", "bg", "dot", "digit", "mixed", "puzzle"})


def _fade(img, alpha):
    if alpha >= 255:
        return img
    a = img.getchannel("A").point(lambda v: v * alpha // 255)
    img.putalpha(a)
    return img


def _with_picture(name, w, h, shape, rgba, look, opts):
    """The picture of `look` in the entry's box, or None to draw the shape."""
    if not look or look.startswith("#"):
        return None
    explicit = "look" in opts or opts.get("label") not in (None, "no")
    if shape == "button" or (shape == "panel" and explicit):
        return None  # drawn as the shape with the picture on it
    if shape not in PICTURE_SHAPES and not (explicit and shape in ("panel", "heart", "star")):
        return None
    longest = 4.5 if look in pictures.SLANTED else LONGEST_PICTURE
    if max(w, h) > longest * min(w, h) and not look.startswith("@"):
        return _tool_on_a_cord(look, w, h, opts.get("tip"))
    hue = colours.name_hash(name, "hue")[0] / 255 if opts.get("hue") == "name" else 0.0
    return pictures.picture(look, w, h, rgba, pattern=pictures.resolve_pattern(opts), hue=hue,
                            fill=float(opts.get("fill", 1.0)), at=opts.get("at", "middle"),
                            fill_height=float(opts["fillh"]) if "fillh" in opts else None)


def _tool_on_a_cord(look, w, h, tip):
    """A long tool: the thing at its working end, a cord or handle to the
    other end (a stethoscope, a probe)."""
    if tip not in ("l", "r", "t", "b"):
        return None
    side = min(w, h)
    head = pictures.emoji(look, side, side)
    if head is None:
        return None
    colour = pictures.average_colour(look) or (120, 120, 140)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    t = max(6, side // 4)
    if w >= h:
        d.rounded_rectangle([side // 2, h // 2 - t // 2, w - 1, h // 2 + t // 2], t // 2,
                            fill=colours.scale(colour, 0.8) + (255,))
        img.alpha_composite(head, (0 if tip != "r" else w - side, 0))
    else:
        d.rounded_rectangle([w // 2 - t // 2, side // 2, w // 2 + t // 2, h - side // 2], t // 2,
                            fill=colours.scale(colour, 0.8) + (255,))
        img.alpha_composite(head, (0, 0 if tip != "b" else h - side))
    return img


def render(name, w, h, shape, colour, opts, names=False):
    """The picture for one manifest image entry, as a PIL image. With
    `names`, the file name is written on it and tools show their working
    end (for finding a picture on a screenshot)."""
    explicit_colour = colour != "auto"
    rgba = colours.parse(colour, name)
    if shape == "bg":
        return scenes.background(name, w, h, rgba, opts.get("look")) if not names else \
            _background(w, h, rgba, os.path.splitext(name)[0])
    picture_shape = shape in PICTURE_SHAPES or shape == "button" or "look" in opts
    look = motifs.look_for(name, opts, colours_only=not picture_shape)
    if not look and not picture_shape:
        look = motifs.look_for(name, opts)  # its colour, at least
    if not explicit_colour and look:
        tint = look[1:] if look.startswith("#") else None
        if tint:
            rgba = colours.parse(tint, name)
        elif not look.startswith("@") and shape not in ("button", "panel"):
            avg = pictures.average_colour(look)
            if avg:
                rgba = avg + (255,)
    if "alpha" in opts:
        rgba = rgba[:3] + (int(opts["alpha"]),)
    label = os.path.splitext(name)[0] if names else None
    if names and opts.get("label") == "no":
        label = None
    if opts.get("text"):
        # Words the picture itself shows (a title, a number plate); 'number' is
        # the number in the file name.
        number = re.search(r"(\d+)\D*$", name)
        label = (number.group(1) if number else "") if opts["text"] == "number" else opts["text"]
    given_shape = shape
    if shape == "mixed":
        shape = MIXED_SHAPES[colours.name_hash(name, "shape")[0] % len(MIXED_SHAPES)]
    if shape == "dot":
        return _dot(w, h, rgba)
    if shape == "digit":
        return _digit(w, h, rgba, name, label if names else None)
    if shape == "puzzle":
        return puzzle.render(name, w, h, opts)
    if shape != "blob" and shape not in SHAPES:
        raise ValueError(f"unknown shape '{shape}' (known: {', '.join(ALL_SHAPES)})")

    pic = None if names else _with_picture(name, w, h, given_shape, rgba, look, opts)
    if pic is not None:
        img, box = _fade(pic, rgba[3]), (w * 0.1, h * 0.1, w * 0.9, h * 0.9)
    else:
        ss = SUPERSAMPLE if max(w, h) <= 1400 else 1
        canvas = Canvas(w * ss, h * ss, rgba, colours.edge_of(rgba), opts)
        if shape == "blob":
            box = shape_blob(canvas, random.Random(colours.name_hash(name, "blob")))
        else:
            box = SHAPES[shape](canvas)
        img = canvas.img
        if ss != 1:
            img = img.convert("RGBa").resize((w, h), Image.Resampling.LANCZOS).convert("RGBA")
        box = tuple(v / ss for v in box)
        explicit = "look" in opts or opts.get("label") not in (None, "no")
        if look and not look.startswith("#") and not names and (shape == "button" or
                                                                  (shape == "panel" and explicit)):
            _put_sign(img, look, box, rgba, opts)
    if "part" in opts:
        box = _keep_half(img, opts["part"], box)
    if "tip" in opts and names:
        _tip(img, opts["tip"])
    if label:
        # A small star or triangle has little room inside: then the label
        # may spill over the whole picture.
        for where in (box, (1, 1, w - 1, h - 1)):
            if where[2] > where[0]:
                tall = (where[3] - where[1]) > 2.2 * (where[2] - where[0])
                if _draw_label(img, label, where, rgba, rotate=tall):
                    break
    return img


def _put_sign(img, look, box, rgba, opts):
    """The picture on a button or a board, in the middle of its face."""
    x0, y0, x1, y1 = box
    bw, bh = int(x1 - x0), int(y1 - y0)
    side = max(8, int(min(bw, bh) * 0.95))
    sw, sh = (side, side) if look.startswith("@") or bw < 2 * bh else (min(bw, int(side * 1.6)), side)
    sign = pictures.picture(look, sw, sh, rgba, pattern=pictures.resolve_pattern(opts))
    if sign is not None:
        img.alpha_composite(sign, (int(x0 + (bw - sw) / 2), int(y0 + (bh - sh) / 2)))


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", compress_level=6)
    return pngsqueeze.squeeze(buf.getvalue())


def make(entry, names=False):
    """PNG bytes for a manifest 'image' entry."""
    w, h, shape, colour = entry.args
    if "bleed" in entry.options:
        return png_bytes(_full_bleed(entry.name, w, h, shape, colour, entry.options, names))
    return png_bytes(render(entry.name, w, h, shape, colour, entry.options, names))


def _full_bleed(name, w, h, shape, colour, opts, names):
    """The picture shrunk by the margin bleed=FRACTION on each side, on a
    square filled edge to edge with its colour: a home-screen icon that a
    launcher may cut to any mask (a maskable icon keeps its picture inside
    the middle circle of 40% radius, so a margin of 0.22 or more)."""
    margin = float(opts["bleed"])
    if not 0 <= margin < 0.5:
        raise ValueError(f"bleed={opts['bleed']} is not a fraction below 0.5")
    inner_opts = {k: v for k, v in opts.items() if k != "bleed"}
    iw, ih = max(1, round(w * (1 - 2 * margin))), max(1, round(h * (1 - 2 * margin)))
    inner = render(name, iw, ih, shape, colour, inner_opts, names).convert("RGBA")
    fill = colours.parse(colour, name)[:3] + (255,)
    img = Image.new("RGBA", (w, h), fill)
    img.alpha_composite(inner, ((w - iw) // 2, (h - ih) // 2))
    return img
