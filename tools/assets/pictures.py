"""Pictures of things: emoji from Debian's colour emoji font, and a few
drawings of our own for what the font lacks or draws too small (beds,
chairs, the lamp, the button signs).

Every picture fills the box it is given, so the game's hit area (the box)
matches what the child sees; outside the drawing it is transparent.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
EMOJI_SIZE = 109  # the one size the colour font's bitmaps come in
# Emoji drawn on a slant (a spoon, a knife): turned to lie along a long box.
SLANTED = {"\U0001F944", "\U0001F52A", "\U0001F952", "\U0001F58C\uFE0F", "\U0001F321\uFE0F", "\u270F\uFE0F",
           "\U0001F489", "\U0001F9F9", "\U0001FA7A"}

_emoji_font = None
_glyphs = {}


def have_emoji():
    return os.path.exists(EMOJI_FONT)


def _glyph(text):
    """The emoji cropped to what it draws, or None without the font."""
    global _emoji_font
    if text in _glyphs:
        return _glyphs[text]
    if not have_emoji():
        return None
    if _emoji_font is None:
        _emoji_font = ImageFont.truetype(EMOJI_FONT, EMOJI_SIZE)
    img = Image.new("RGBA", (200, 200), (0, 0, 0, 0))
    ImageDraw.Draw(img).text((100, 100), text, font=_emoji_font, embedded_color=True, anchor="mm")
    box = img.getbbox()
    _glyphs[text] = img.crop(box) if box else None
    return _glyphs[text]


def average_colour(text):
    """The emoji's main colour (for shapes that only take its colour)."""
    g = _glyph(text)
    if g is None:
        return None
    small = g.resize((8, 8), Image.Resampling.BOX)
    px = [p for p in small.getdata() if p[3] > 128]
    if not px:
        return None
    return tuple(sum(p[i] for p in px) // len(px) for i in range(3))


def _hue_shift(img, turn):
    """Turns the colours round the colour wheel by `turn` (0..1)."""
    if not turn:
        return img
    r, g, b, a = img.split()
    hsv = Image.merge("RGB", (r, g, b)).convert("HSV")
    h, s, v = hsv.split()
    shift = int(turn * 255)
    h = h.point(lambda x: (x + shift) % 256)
    rgb = Image.merge("HSV", (h, s, v)).convert("RGB")
    return Image.merge("RGBA", (*rgb.split(), a))


def emoji(text, w, h, fill=1.0, hue=0.0, at="middle", fill_height=None):
    """The emoji fitted to w x h: kept in shape up to a 1.4 stretch, turned
    to lie along a long box when it is drawn on a slant."""
    g = _glyph(text)
    if g is None:
        return None
    g = _hue_shift(g, hue)
    ratio = max(w, h) / max(1, min(w, h))
    if text in SLANTED and ratio > 1.8:
        # Drawn from lower left to upper right: turn it flat, then upright for a tall box.
        g = g.rotate(-45 if w >= h else 45, resample=Image.Resampling.BICUBIC, expand=True)
        g = g.crop(g.getbbox())
    bw = max(1, round(w * fill))
    bh = max(1, round(h * (fill if fill_height is None else fill_height)))
    gw, gh = g.size
    k = min(bw / gw, bh / gh)
    sw, sh = gw * k, gh * k
    # A little stretch towards the box, so a hit area is mostly picture.
    sw, sh = min(bw, sw * 1.4), min(bh, sh * 1.4)
    pic = g.resize((max(1, round(sw)), max(1, round(sh))), Image.Resampling.LANCZOS)
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    y = {"middle": (h - pic.height) // 2, "bottom": h - pic.height, "top": 0}[at]
    out.alpha_composite(pic, ((w - pic.width) // 2, y))
    return out


# --- Drawings -----------------------------------------------------------------

SS = 2  # drawn at twice the size, then scaled down for smooth edges


def _canvas(w, h):
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def _done(img, w, h):
    return img.convert("RGBa").resize((w, h), Image.Resampling.LANCZOS).convert("RGBA")


def _shade(rgb, k):
    return tuple(max(0, min(255, round(c * k))) for c in rgb[:3]) + (255,)


def _lift(rgb, t):
    return tuple(round(c + (255 - c) * t) for c in rgb[:3]) + (255,)


def draw_bed(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    wood = (186, 122, 74)
    e = max(2, W // 120)
    d.rounded_rectangle([0, 0, W * 0.1, H - 1], W * 0.03, fill=_shade(wood, 0.7))
    d.rounded_rectangle([e, e, W * 0.1 - e, H - 1 - e], W * 0.03, fill=wood + (255,))
    d.rounded_rectangle([W * 0.9, H * 0.3, W - 1, H - 1], W * 0.03, fill=_shade(wood, 0.7))
    d.rounded_rectangle([W * 0.9 + e, H * 0.3 + e, W - 1 - e, H - 1 - e], W * 0.03, fill=wood + (255,))
    d.rounded_rectangle([W * 0.06, H * 0.45, W * 0.94, H * 0.8], H * 0.08, fill=(250, 250, 255, 255),
                        outline=(200, 200, 220, 255), width=e)
    d.rounded_rectangle([W * 0.12, H * 0.3, W * 0.34, H * 0.55], H * 0.1, fill=(255, 255, 255, 255),
                        outline=(200, 200, 220, 255), width=e)
    blanket = colour[:3]
    d.rounded_rectangle([W * 0.36, H * 0.4, W * 0.92, H * 0.78], H * 0.08, fill=blanket + (255,),
                        outline=_shade(blanket, 0.7), width=e)
    for k in range(1, 5):
        x = W * (0.36 + 0.112 * k)
        d.line([(x, H * 0.42), (x, H * 0.76)], fill=_lift(blanket, 0.35), width=e * 2)
    d.rectangle([W * 0.08, H * 0.8, W * 0.92, H * 0.88], fill=_shade(wood, 0.85))
    return _done(img, w, h)


def draw_chair(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3]
    e = max(2, W // 100)
    d.rounded_rectangle([W * 0.15, 0, W * 0.85, H * 0.62], W * 0.12, fill=_shade(c, 0.7))
    d.rounded_rectangle([W * 0.15 + e, e, W * 0.85 - e, H * 0.62 - e], W * 0.12, fill=c + (255,))
    d.rounded_rectangle([W * 0.22, H * 0.08, W * 0.78, H * 0.55], W * 0.1, fill=_lift(c, 0.25))
    for x0 in (0.0, 0.8):
        d.rounded_rectangle([W * x0, H * 0.35, W * (x0 + 0.2), H * 0.8], W * 0.08, fill=_shade(c, 0.7))
        d.rounded_rectangle([W * x0 + e, H * 0.35 + e, W * (x0 + 0.2) - e, H * 0.8 - e], W * 0.08, fill=c + (255,))
    d.rounded_rectangle([W * 0.12, H * 0.55, W * 0.88, H * 0.8], W * 0.06, fill=_shade(c, 0.85))
    for x in (0.18, 0.78):
        d.rectangle([W * x, H * 0.8, W * (x + 0.05), H - 1], fill=(120, 80, 50, 255))
    return _done(img, w, h)


def draw_glass(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    e = max(2, W // 30)
    d.polygon([(0, 0), (W - 1, 0), (W * 0.88, H - 1), (W * 0.12, H - 1)], fill=(220, 240, 255, 70))
    d.line([(0, 0), (W * 0.12, H - 1), (W * 0.88, H - 1), (W - 1, 0)], fill=(150, 190, 220, 220), width=e)
    d.line([(W * 0.2, H * 0.1), (W * 0.27, H * 0.85)], fill=(255, 255, 255, 170), width=e)
    return _done(img, w, h)


def draw_towel(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3]
    e = max(2, min(W, H) // 40)
    d.rounded_rectangle([0, 0, W - 1, H - 1], min(W, H) * 0.18, fill=_shade(c, 0.72))
    d.rounded_rectangle([e, e, W - 1 - e, H - 1 - e], min(W, H) * 0.16, fill=c + (255,))
    for k in (0.18, 0.26, 0.74, 0.82):
        d.rectangle([W * 0.04, H * k - e, W * 0.96, H * k + e], fill=_lift(c, 0.55))
    return _done(img, w, h)


def draw_blanket(w, h, colour, pattern=None):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3]
    e = max(2, min(W, H) // 40)
    d.rounded_rectangle([0, 0, W - 1, H - 1], min(W, H) * 0.14, fill=_shade(c, 0.75))
    d.rounded_rectangle([e, e, W - 1 - e, H - 1 - e], min(W, H) * 0.12, fill=c + (255,))
    d.rounded_rectangle([e * 3, e * 3, W - 1 - e * 3, H - 1 - e * 3], min(W, H) * 0.1,
                        outline=_lift(c, 0.6), width=e)
    out = _done(img, w, h)
    if pattern:
        step = max(24, min(w, h) // 3)
        for row, y in enumerate(range(step // 2, h - step // 3, step)):
            for x in range(step // 2 + (row % 2) * step // 2, w - step // 3, step):
                mark = emoji(pattern, step // 2, step // 2)
                if mark is not None:
                    out.alpha_composite(mark, (x - step // 4, y - step // 4))
    return out


def draw_lamp(w, h, colour):
    """A lamp hanging on its cord from the top edge: the shade at the bottom."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3]
    d.line([(W / 2, 0), (W / 2, H * 0.6)], fill=(90, 80, 90, 255), width=max(3, W // 30))
    d.ellipse([W * 0.3, H * 0.8, W * 0.7, H - 1], fill=(255, 236, 140, 255), outline=(230, 190, 60, 255),
              width=max(2, W // 60))
    d.polygon([(W * 0.35, H * 0.58), (W * 0.65, H * 0.58), (W - 1, H * 0.88), (0, H * 0.88)], fill=_shade(c, 0.75))
    d.polygon([(W * 0.37, H * 0.6), (W * 0.63, H * 0.6), (W * 0.96, H * 0.86), (W * 0.04, H * 0.86)], fill=c + (255,))
    return _done(img, w, h)


def draw_pacifier(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3]
    m = min(W, H)
    e = max(2, m // 25)
    d.ellipse([W * 0.08, H * 0.25, W * 0.92, H * 0.85], fill=_shade(c, 0.75))
    d.ellipse([W * 0.08 + e, H * 0.25 + e, W * 0.92 - e, H * 0.85 - e], fill=c + (255,))
    d.ellipse([W / 2 - m * 0.28, H * 0.02, W / 2 + m * 0.28, H * 0.45], outline=_shade(c, 0.7), width=e * 3)
    d.ellipse([W / 2 - m * 0.16, H * 0.45, W / 2 + m * 0.16, H * 0.75], fill=(255, 240, 200, 255))
    return _done(img, w, h)


def draw_clock(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    m = min(W, H)
    x0, y0 = (W - m) / 2, (H - m) / 2
    e = max(3, m // 28)
    d.ellipse([x0, y0, x0 + m - 1, y0 + m - 1], fill=(230, 90, 110, 255))
    d.ellipse([x0 + e * 2, y0 + e * 2, x0 + m - 1 - e * 2, y0 + m - 1 - e * 2], fill=(255, 252, 240, 255))
    cx, cy, r = W / 2, H / 2, m * 0.38
    for k in range(12):
        a = math.radians(30 * k)
        inner = 0.82 if k % 3 else 0.72
        d.line([(cx + r * inner * math.sin(a), cy - r * inner * math.cos(a)),
                (cx + r * math.sin(a), cy - r * math.cos(a))], fill=(60, 60, 80, 255), width=e)
    return _done(img, w, h)


def _button_sign(w, h, draw_sign):
    """A white sign with a dark rim, for the signs on buttons."""
    img, d = _canvas(w, h)
    draw_sign(d, w * SS, h * SS, (60, 60, 90, 200), max(4, min(w, h) * SS // 10))
    draw_sign(d, w * SS, h * SS, (255, 255, 255, 255), 0)
    return _done(img, w, h)


def _sign_play(d, W, H, ink, grow):
    m = min(W, H)
    cx, cy = W / 2 + m * 0.06, H / 2
    r = m * 0.36 + grow / 2
    d.polygon([(cx - r * 0.7, cy - r), (cx + r, cy), (cx - r * 0.7, cy + r)], fill=ink)


def _sign_next(d, W, H, ink, grow):
    m = min(W, H)
    cx, cy, r = W / 2, H / 2, m * 0.36
    g = grow / 2
    d.rectangle([cx - r - g, cy - r * 0.22 - g, cx + g, cy + r * 0.22 + g], fill=ink)
    d.polygon([(cx - r * 0.1 - g, cy - r * 0.7 - g * 1.5), (cx + r + g * 1.5, cy),
               (cx - r * 0.1 - g, cy + r * 0.7 + g * 1.5)], fill=ink)


def _sign_menu(d, W, H, ink, grow):
    m = min(W, H)
    for k in (-1, 0, 1):
        y = H / 2 + k * m * 0.22
        d.rounded_rectangle([W / 2 - m * 0.32 - grow / 2, y - m * 0.06 - grow / 2,
                             W / 2 + m * 0.32 + grow / 2, y + m * 0.06 + grow / 2], m * 0.06, fill=ink)


def _sign_plus(d, W, H, ink, grow):
    m, g = min(W, H), grow / 2
    d.rounded_rectangle([W / 2 - m * 0.33 - g, H / 2 - m * 0.09 - g, W / 2 + m * 0.33 + g, H / 2 + m * 0.09 + g],
                        m * 0.05, fill=ink)
    d.rounded_rectangle([W / 2 - m * 0.09 - g, H / 2 - m * 0.33 - g, W / 2 + m * 0.09 + g, H / 2 + m * 0.33 + g],
                        m * 0.05, fill=ink)


def _sign_yes(d, W, H, ink, grow):
    m = min(W, H)
    pts = [(W / 2 - m * 0.3, H / 2), (W / 2 - m * 0.08, H / 2 + m * 0.22), (W / 2 + m * 0.32, H / 2 - m * 0.24)]
    d.line(pts, fill=ink, width=int(m * 0.14 + grow), joint="curve")


def _sign_no(d, W, H, ink, grow):
    m, r = min(W, H), min(W, H) * 0.26
    for a, b in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
        d.line([(W / 2 + a[0] * r, H / 2 + a[1] * r), (W / 2 + b[0] * r, H / 2 + b[1] * r)], fill=ink,
               width=int(m * 0.14 + grow))


def _sign_share(d, W, H, ink, grow):
    m = min(W, H)
    pts = [(W / 2 + m * 0.22, H / 2 - m * 0.25), (W / 2 - m * 0.22, H / 2), (W / 2 + m * 0.22, H / 2 + m * 0.25)]
    d.line(pts, fill=ink, width=int(m * 0.07 + grow))
    for x, y in pts:
        r = m * 0.11 + grow / 2
        d.ellipse([x - r, y - r, x + r, y + r], fill=ink)


SIGNS = {"play": _sign_play, "next": _sign_next, "menu": _sign_menu, "plus": _sign_plus, "yes": _sign_yes,
         "no": _sign_no, "share": _sign_share}
DRAWINGS = {"bed": draw_bed, "chair": draw_chair, "glass": draw_glass, "towel": draw_towel, "blanket": draw_blanket,
            "lamp": draw_lamp, "pacifier": draw_pacifier, "clock": draw_clock}


def draw_beads(w, h, colour):
    """A necklace: beads along a smile-shaped string."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    r = min(H * 0.16, W * 0.05)
    c = colour[:3]
    n = 13
    for k in range(n):
        t = k / (n - 1)
        x = r + t * (W - 2 * r)
        y = r + (H - 2.2 * r) * (1 - (2 * t - 1) ** 2)
        d.ellipse([x - r, y - r, x + r, y + r], fill=_shade(c, 0.7))
        d.ellipse([x - r * 0.8, y - r * 0.8, x + r * 0.8, y + r * 0.8], fill=c + (255,))
        d.ellipse([x - r * 0.45, y - r * 0.6, x - r * 0.05, y - r * 0.2], fill=(255, 255, 255, 200))
    return _done(img, w, h)


def draw_brows(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    for x0 in (0.04, 0.58):
        d.arc([W * x0, H * 0.25, W * (x0 + 0.38), H * 1.4], 200, 340, fill=colour[:3] + (255,),
              width=max(3, int(H * 0.16)))
    return _done(img, w, h)


def draw_cheeks(w, h, colour):
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    for x0 in (0.0, 0.68):
        d.ellipse([W * x0, H * 0.2, W * (x0 + 0.32), H * 0.8], fill=colour[:3] + (150,))
    return _done(img, w, h)


def draw_vacuum(w, h, colour):
    """A canister vacuum cleaner: the body at the top right, its hose curving
    down to the nozzle at the lower left, where it sucks."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3] if colour else (220, 60, 70)
    e = max(2, W // 60)
    hose = (70, 70, 80, 255)
    path = [(0.48, 0.4), (0.34, 0.36), (0.22, 0.42), (0.15, 0.55), (0.16, 0.68), (0.22, 0.8)]
    d.line([(W * x, H * y) for x, y in path], fill=hose, width=e * 4, joint="curve")
    d.rounded_rectangle([W * 0.02, H * 0.8, W * 0.5, H * 0.97], H * 0.05, fill=(90, 90, 100, 255))
    d.rectangle([W * 0.04, H * 0.93, W * 0.48, H * 0.99], fill=(40, 40, 45, 255))
    d.ellipse([W * 0.42, H * 0.08, W * 0.98, H * 0.62], fill=_shade(c, 0.7))
    d.ellipse([W * 0.42 + e, H * 0.08 + e, W * 0.98 - e, H * 0.62 - e], fill=c + (255,))
    d.ellipse([W * 0.56, H * 0.2, W * 0.74, H * 0.36], fill=_lift(c, 0.5))
    for x in (0.5, 0.86):
        d.ellipse([W * (x - 0.07), H * 0.54, W * (x + 0.07), H * 0.68], fill=(40, 40, 45, 255))
    d.arc([W * 0.55, 0, W * 0.85, H * 0.22], 180, 360, fill=_shade(c, 0.6), width=e * 2)
    return _done(img, w, h)


def draw_scrub_brush(w, h, colour):
    """A scrubbing brush from the side: a wooden back with its grip on top,
    a thick row of bristles below."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    wood = (176, 112, 64)
    e = max(2, W // 70)
    d.rounded_rectangle([W * 0.3, H * 0.02, W * 0.7, H * 0.3], H * 0.12, outline=_shade(wood, 0.7), width=e * 3)
    d.rounded_rectangle([W * 0.04, H * 0.25, W * 0.96, H * 0.55], H * 0.12, fill=_shade(wood, 0.7))
    d.rounded_rectangle([W * 0.04 + e, H * 0.25 + e, W * 0.96 - e, H * 0.55 - e], H * 0.1, fill=wood + (255,))
    bristle = (250, 220, 90, 255)
    n = 14
    for k in range(n):
        x = W * (0.08 + 0.84 * k / (n - 1))
        d.line([(x, H * 0.55), (x, H * 0.98)], fill=bristle, width=e * 2)
        d.line([(x + e * 1.5, H * 0.55), (x + e * 1.5, H * 0.98)], fill=_shade(bristle, 0.8), width=e)
    return _done(img, w, h)


def draw_bottle_cap(w, h, colour):
    """A teat cap seen from the side: the soft teat on a ridged ring."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    c = colour[:3] if colour else (120, 180, 240)
    e = max(2, W // 40)
    teat = (250, 215, 160, 255)
    d.ellipse([W * 0.36, 0, W * 0.64, H * 0.32], fill=teat)
    d.polygon([(W * 0.38, H * 0.18), (W * 0.62, H * 0.18), (W * 0.76, H * 0.5), (W * 0.24, H * 0.5)], fill=teat)
    d.rounded_rectangle([W * 0.04, H * 0.46, W * 0.96, H * 0.98], H * 0.12, fill=_shade(c, 0.7))
    d.rounded_rectangle([W * 0.04 + e, H * 0.46 + e, W * 0.96 - e, H * 0.98 - e], H * 0.1, fill=c + (255,))
    for k in range(1, 8):
        x = W * (0.04 + 0.92 * k / 8)
        d.line([(x, H * 0.54), (x, H * 0.9)], fill=_shade(c, 0.8), width=e)
    return _done(img, w, h)


def draw_pen(w, h, colour):
    """A pencil lying slantwise, point at the lower left."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    e = max(2, W // 40)
    body = [(W * 0.3, H * 0.9), (W * 0.1, H * 0.7), (W * 0.7, H * 0.1), (W * 0.9, H * 0.3)]
    d.polygon(body, fill=(255, 200, 40, 255), outline=(170, 120, 20, 255))
    d.polygon([(W * 0.1, H * 0.7), (W * 0.3, H * 0.9), (W * 0.04, H * 0.96)], fill=(240, 210, 170, 255))
    d.polygon([(W * 0.06, H * 0.9), (W * 0.1, H * 0.94), (W * 0.04, H * 0.96)], fill=(40, 40, 50, 255))
    d.polygon([(W * 0.7, H * 0.1), (W * 0.9, H * 0.3), (W * 0.98, H * 0.22), (W * 0.78, H * 0.02)],
              fill=(240, 130, 160, 255))
    d.line([(W * 0.2, H * 0.8), (W * 0.8, H * 0.2)], fill=(230, 160, 20, 255), width=e)
    return _done(img, w, h)


def draw_paint_brush(w, h, colour):
    """A round paint brush, its wet tip at the lower left."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    e = max(2, W // 40)
    d.line([(W * 0.4, H * 0.6), (W * 0.94, H * 0.06)], fill=(150, 90, 50, 255), width=e * 5)
    d.polygon([(W * 0.3, H * 0.56), (W * 0.44, H * 0.7), (W * 0.5, H * 0.64), (W * 0.36, H * 0.5)],
              fill=(190, 190, 200, 255))
    d.polygon([(W * 0.3, H * 0.56), (W * 0.44, H * 0.7), (W * 0.04, H * 0.96)], fill=(80, 60, 50, 255))
    d.polygon([(W * 0.16, H * 0.78), (W * 0.24, H * 0.86), (W * 0.04, H * 0.96)], fill=(230, 50, 90, 255))
    return _done(img, w, h)


def draw_eraser(w, h, colour):
    """A pink eraser with a blue band, and the swept-clean streak it leaves."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    e = max(2, W // 40)
    d.polygon([(W * 0.1, H * 0.55), (W * 0.55, H * 0.1), (W * 0.9, H * 0.45), (W * 0.45, H * 0.9)],
              fill=(250, 150, 170, 255), outline=(200, 100, 120, 255))
    d.polygon([(W * 0.33, H * 0.32), (W * 0.55, H * 0.1), (W * 0.9, H * 0.45), (W * 0.68, H * 0.67)],
              fill=(90, 140, 230, 255))
    for k in range(3):
        y = H * (0.86 + 0.05 * k)
        d.line([(W * (0.05 + 0.06 * k), y), (W * (0.4 - 0.05 * k), y)], fill=(160, 160, 175, 255), width=e)
    return _done(img, w, h)


def draw_mouth(w, h, colour):
    """A wide-open mouth seen close up: lips, a row of teeth above and below,
    the tongue at the bottom."""
    img, d = _canvas(w, h)
    W, H = w * SS, h * SS
    e = max(2, W // 120)
    lips = (214, 70, 96, 255)
    d.ellipse([0, H * 0.04, W - 1, H * 0.96], fill=_shade(lips, 0.75))
    d.ellipse([e * 2, H * 0.04 + e * 2, W - 1 - e * 2, H * 0.96 - e * 2], fill=lips)
    d.ellipse([W * 0.07, H * 0.14, W * 0.93, H * 0.86], fill=(110, 24, 40, 255))
    d.ellipse([W * 0.22, H * 0.5, W * 0.78, H * 0.86], fill=(240, 120, 140, 255))
    d.line([(W * 0.5, H * 0.56), (W * 0.5, H * 0.76)], fill=(210, 90, 110, 255), width=e * 2)
    for row, (y0, y1) in enumerate(((0.15, 0.29), (0.71, 0.85))):
        n = 8
        for k in range(n):
            t = (k + 0.5) / n
            x = W * (0.14 + 0.72 * t)
            sag = (1 - (2 * t - 1) ** 2) * H * 0.04 * (1 if row == 0 else -1)
            d.rounded_rectangle([x - W * 0.04, H * y0 + sag, x + W * 0.04, H * y1 + sag], W * 0.015,
                                fill=(255, 255, 250, 255), outline=(220, 220, 210, 255), width=e)
    return _done(img, w, h)


DRAWINGS.update({"beads": draw_beads, "brows": draw_brows, "cheeks": draw_cheeks, "mouth": draw_mouth,
                 "vacuum": draw_vacuum, "scrubbrush": draw_scrub_brush, "bottlecap": draw_bottle_cap,
                 "pen": draw_pen, "paintbrush": draw_paint_brush, "eraser": draw_eraser})


def picture(look, w, h, colour, pattern=None, hue=0.0, fill=1.0, at="middle", fill_height=None):
    """The picture of `look` (an emoji or '@drawing') filling w x h, or None."""
    if look.startswith("@"):
        what = look[1:]
        if what in SIGNS:
            return _button_sign(w, h, SIGNS[what])
        if what == "blanket":
            return draw_blanket(w, h, colour, pattern)
        if what in DRAWINGS:
            return DRAWINGS[what](w, h, colour)
        raise ValueError(f"unknown drawing '{what}' (known: {', '.join(sorted(set(SIGNS) | set(DRAWINGS)))})")
    return emoji(look, w, h, fill=fill, hue=hue, at=at, fill_height=fill_height)


# Patterns of the bed sheets, by the word of their label.
PATTERNS = {"hearts": "\u2764\uFE0F", "stars": "\u2B50", "leaves": "\U0001F343", "moons": "\U0001F319",
            "clouds": "\u2601\uFE0F", "flowers": "\U0001F33C", "dots": "\U0001F535"}


def resolve_pattern(opts):
    word = opts.get("pattern") or opts.get("label")
    return PATTERNS.get(str(word).lower()) if word else None
