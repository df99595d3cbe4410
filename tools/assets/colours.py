"""Colours for the placeholder pictures: each name gets its own, always the same."""
import colorsys
import hashlib


def name_hash(name, salt=""):
    return hashlib.md5((salt + name).encode("utf-8")).digest()


def _hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h, s, v)
    return (round(r * 255), round(g * 255), round(b * 255))


def from_name(name, word="auto"):
    """An RGB colour for `name`: 'auto' is a clear, saturated one; 'light' a
    pastel; 'white' and 'dark' are near white and near black."""
    d = name_hash(name)
    hue = int.from_bytes(d[0:2], "big") / 65535.0
    if word == "white":
        return (250, 250, 250)
    if word == "dark":
        return _hsv(hue, 0.35, 0.22)
    if word == "light":
        return _hsv(hue, 0.12 + d[2] / 255 * 0.10, 0.97)
    return _hsv(hue, 0.50 + d[2] / 255 * 0.30, 0.78 + d[3] / 255 * 0.17)


def parse(word, name):
    """RGBA for a manifest colour word or RRGGBB[AA]."""
    if len(word) in (6, 8) and all(c in "0123456789abcdefABCDEF" for c in word):
        rgb = tuple(int(word[i:i + 2], 16) for i in (0, 2, 4))
        alpha = int(word[6:8], 16) if len(word) == 8 else 255
        return rgb + (alpha,)
    return from_name(name, word) + (255,)


def scale(rgb, factor):
    return tuple(max(0, min(255, round(c * factor))) for c in rgb[:3])


def mix(rgb, other, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(rgb[:3], other[:3]))


def luminance(rgb):
    r, g, b = rgb[:3]
    return 0.299 * r + 0.587 * g + 0.114 * b


def edge_of(rgb):
    """The darker outline drawn around a shape of this colour."""
    if luminance(rgb) < 60:
        return mix(rgb, (255, 255, 255), 0.45)
    return scale(rgb, 0.58)


def text_colours(rgb):
    """Text and its outline that stand out on this fill."""
    if luminance(rgb) > 150:
        return (25, 25, 35), (255, 255, 255)
    return (255, 255, 255), (20, 20, 30)
