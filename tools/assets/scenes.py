"""Full-screen backgrounds: a room, a night room, the sea, the countryside
of the level map, a sky. Each is drawn around the 1300 x 768 design area at
its centre, so a picture larger than that covers the wider and the taller
screens around it; positions below are in design units (y up from the
bottom of the design area).
"""
import math
import random

from PIL import Image, ImageDraw

from . import colours

DESIGN_W, DESIGN_H = 1300, 768


class Frame:
    """Design coordinates on a picture whose centre is the design area's."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.dx = (w - DESIGN_W) / 2
        self.dy = (h - DESIGN_H) / 2

    def x(self, x):
        return x + self.dx

    def y(self, y):
        return self.h - (y + self.dy)

    def box(self, x0, y0, x1, y1):
        """A box from two design corners, in picture pixels."""
        return [self.x(x0), self.y(y1), self.x(x1), self.y(y0)]


def _gradient(w, h, top, bottom, y0=0, y1=None):
    y1 = h if y1 is None else y1
    band = Image.linear_gradient("L").resize((1, max(1, int(y1 - y0))))
    strip = Image.composite(Image.new("RGB", band.size, bottom[:3]), Image.new("RGB", band.size, top[:3]), band)
    return strip.resize((w, max(1, int(y1 - y0))))


def _lift(rgb, t):
    return colours.mix(rgb, (255, 255, 255), t)


def _cloud(d, cx, cy, r, fill):
    for ox, oy, k in ((-1.0, 0.1, 0.7), (0, -0.25, 1.0), (1.0, 0.05, 0.75), (0.5, 0.2, 0.7), (-0.5, 0.25, 0.65)):
        rr = r * k
        d.ellipse([cx + ox * r - rr, cy + oy * r - rr, cx + ox * r + rr, cy + oy * r + rr], fill=fill)


def room(w, h, wall, rng, night=False):
    f = Frame(w, h)
    floor_top = f.y(240)
    img = Image.new("RGB", (w, h))
    img.paste(_gradient(w, h, _lift(wall, 0.35), wall, 0, floor_top), (0, 0))
    floor = colours.mix(wall, (180, 130, 90), 0.55)
    img.paste(_gradient(w, h, colours.scale(floor, 1.05), colours.scale(floor, 0.8), floor_top, h),
              (0, int(floor_top)))
    d = ImageDraw.Draw(img, "RGBA")
    # Wallpaper: soft dots in rows.
    dot = _lift(wall, 0.5) + (150,)
    for row, y in enumerate(range(40, int(floor_top) - 20, 70)):
        for x in range(20 + (row % 2) * 35, w, 70):
            d.ellipse([x - 7, y - 7, x + 7, y + 7], fill=dot)
    # Floor boards, then the skirting board.
    for k, y in enumerate(range(int(floor_top) + 40, h, 60)):
        d.line([(0, y), (w, y)], fill=colours.scale(floor, 0.86) + (255,), width=3)
        for x in range((k % 2) * 110, w, 220):
            d.line([(x, y - 60), (x, y)], fill=colours.scale(floor, 0.88) + (255,), width=3)
    d.rectangle([0, floor_top - 18, w, floor_top], fill=(250, 246, 238, 255))
    d.line([(0, floor_top), (w, floor_top)], fill=colours.scale(wall, 0.7) + (255,), width=3)
    # A window on the left, a picture on the right.
    wx0, wy0, wx1, wy1 = f.box(-150, 400, 190, 700)
    sky_top, sky_bottom = ((20, 30, 80), (70, 70, 140)) if night else ((120, 190, 250), (200, 235, 255))
    win = _gradient(int(wx1 - wx0), int(wy1 - wy0), sky_top, sky_bottom)
    img.paste(win, (int(wx0), int(wy0)))
    d = ImageDraw.Draw(img, "RGBA")
    if night:
        mx, my = wx0 + (wx1 - wx0) * 0.7, wy0 + (wy1 - wy0) * 0.3
        d.ellipse([mx - 40, my - 40, mx + 40, my + 40], fill=(255, 245, 190, 255))
        d.ellipse([mx - 20, my - 50, mx + 50, my + 20], fill=sky_top + (255,))
        for _ in range(14):
            sx, sy = rng.uniform(wx0 + 10, wx1 - 10), rng.uniform(wy0 + 10, wy1 - 10)
            d.ellipse([sx - 3, sy - 3, sx + 3, sy + 3], fill=(255, 255, 220, 255))
    else:
        _cloud(d, wx0 + (wx1 - wx0) * 0.35, wy0 + (wy1 - wy0) * 0.35, 34, (255, 255, 255, 235))
        _cloud(d, wx0 + (wx1 - wx0) * 0.75, wy0 + (wy1 - wy0) * 0.6, 26, (255, 255, 255, 220))
    frame = (250, 246, 238, 255)
    d.rectangle([wx0, wy0, wx1, wy1], outline=frame, width=16)
    d.line([((wx0 + wx1) / 2, wy0), ((wx0 + wx1) / 2, wy1)], fill=frame, width=12)
    d.line([(wx0, (wy0 + wy1) / 2), (wx1, (wy0 + wy1) / 2)], fill=frame, width=12)
    curtain = colours.scale(colours.from_name("curtain" + str(wall)), 1.0)
    for x0, x1 in ((wx0 - 60, wx0 + 20), (wx1 - 20, wx1 + 60)):
        d.rounded_rectangle([x0, wy0 - 30, x1, wy1 + 40], 30, fill=curtain + (255,))
    d.rectangle([wx0 - 90, wy0 - 40, wx1 + 90, wy0 - 26], fill=(160, 110, 70, 255))
    px0, py0, px1, py1 = f.box(1160, 470, 1400, 640)
    d.rectangle([px0, py0, px1, py1], fill=(200, 150, 90, 255))
    d.rectangle([px0 + 14, py0 + 14, px1 - 14, py1 - 14], fill=(235, 248, 255, 255))
    d.polygon([(px0 + 14, py1 - 14), (px0 + 90, py0 + 60), (px0 + 150, py1 - 14)], fill=(120, 190, 110, 255))
    d.polygon([(px0 + 100, py1 - 14), (px0 + 180, py0 + 40), (px1 - 14, py1 - 14)], fill=(90, 160, 100, 255))
    d.ellipse([px1 - 70, py0 + 24, px1 - 34, py0 + 60], fill=(255, 210, 80, 255))
    return img


def sea(w, h, top, rng):
    f = Frame(w, h)
    water_top = f.y(330)
    img = Image.new("RGB", (w, h))
    img.paste(_gradient(w, h, (130, 200, 255), (215, 240, 255), 0, water_top), (0, 0))
    img.paste(_gradient(w, h, (70, 170, 220), (20, 90, 170), water_top, h), (0, int(water_top)))
    d = ImageDraw.Draw(img, "RGBA")
    sx, sy = f.x(1150), f.y(660)
    d.ellipse([sx - 70, sy - 70, sx + 70, sy + 70], fill=(255, 225, 90, 255))
    for cx, cy, r in ((200, 640, 50), (560, 700, 38), (880, 610, 44), (-120, 700, 40), (1450, 560, 42)):
        _cloud(d, f.x(cx), f.y(cy), r, (255, 255, 255, 230))
    for k in range(6):
        y = water_top + 30 + k * 70
        pts = [(x, y + 10 * math.sin(x / 60 + k)) for x in range(0, w + 20, 20)]
        d.line(pts, fill=(255, 255, 255, 60), width=5)
    sand_top = f.y(40)
    d.rectangle([0, sand_top, w, h], fill=(240, 214, 150, 255))
    for _ in range(30):
        x, y = rng.uniform(0, w), rng.uniform(sand_top + 10, h)
        d.ellipse([x - 5, y - 3, x + 5, y + 3], fill=(220, 190, 120, 255))
    return img


def land(w, h, top, rng):
    """The level map: sky, hills, a path along the levels and trees."""
    img = _gradient(w, h, (120, 195, 250), (205, 238, 255), 0, h)
    d = ImageDraw.Draw(img, "RGBA")
    for k in range(max(2, w // 420)):
        _cloud(d, 150 + k * 420 + rng.uniform(-60, 60), rng.uniform(50, 150), rng.uniform(30, 45),
               (255, 255, 255, 235))
    for base, amp, colour, phase in ((0.5, 60, (140, 205, 120), 0.0), (0.62, 45, (110, 185, 95), 1.7),
                                     (0.78, 30, (90, 165, 80), 3.1)):
        pts = [(x, h * base + amp * math.sin(x / 260 + phase)) for x in range(0, w + 20, 20)]
        d.polygon(pts + [(w, h), (0, h)], fill=colour + (255,))
    pts = [(x, h * 0.72 + 90 * math.sin(x / 330)) for x in range(-20, w + 40, 20)]
    d.line(pts, fill=(236, 214, 160, 255), width=54, joint="curve")
    d.line(pts, fill=(246, 228, 184, 255), width=38, joint="curve")
    for k in range(w // 150):
        x = 60 + k * 150 + rng.uniform(-40, 40)
        y = h * rng.choice((0.52, 0.6, 0.9)) + rng.uniform(-10, 10)
        d.rectangle([x - 7, y - 10, x + 7, y + 30], fill=(130, 90, 60, 255))
        d.ellipse([x - 34, y - 70, x + 34, y], fill=(60, 150, 70, 255))
        d.ellipse([x - 22, y - 82, x + 18, y - 40], fill=(80, 175, 85, 255))
    for _ in range(w // 40):
        x, y = rng.uniform(0, w), rng.uniform(h * 0.6, h)
        c = rng.choice(((255, 120, 150), (255, 220, 90), (255, 255, 255), (190, 140, 255)))
        d.ellipse([x - 6, y - 6, x + 6, y + 6], fill=c + (255,))
    return img


def sky(w, h, top, rng):
    img = Image.new("RGB", (w, h))
    img.paste(_gradient(w, h, _lift(top, 0.2), _lift(top, 0.75)), (0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    for _ in range(9):
        _cloud(d, rng.uniform(0, w), rng.uniform(h * 0.1, h * 0.9), rng.uniform(30, 60), (255, 255, 255, 120))
    for _ in range(40):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        d.ellipse([x - 4, y - 4, x + 4, y + 4], fill=(255, 255, 255, 170))
    return img


SCENES = {"room": lambda w, h, c, rng: room(w, h, c, rng), "night": lambda w, h, c, rng: room(w, h, c, rng, True),
          "sea": sea, "land": land, "sky": sky}


def background(name, w, h, rgba, scene):
    scene = scene or "room"
    if scene not in SCENES:
        raise ValueError(f"unknown scene '{scene}' (known: {', '.join(sorted(SCENES))})")
    rng = random.Random(colours.name_hash(name, "scene"))
    return SCENES[scene](w, h, rgba[:3], rng).convert("RGBA")
