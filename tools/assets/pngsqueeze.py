"""Lossless recompression of PNG pictures: the smallest of the picture as
given, Pillow's optimised deflate, and (for a picture of at most 256 colours)
an exact palette with its transparency. Every candidate is decoded again and
must give the same pixels, so nothing the child sees changes."""

import io

from PIL import Image


def _encode(img, **options):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True, **options)
    return buf.getvalue()


def _exact_palette(rgba):
    """The picture in palette mode with every colour kept, or None."""
    colours = rgba.getcolors(256)
    if colours is None:
        return None
    index = {colour: i for i, (_, colour) in enumerate(colours)}
    paletted = Image.new("P", rgba.size)
    paletted.putdata([index[pixel] for pixel in rgba.getdata()])
    paletted.putpalette([channel for _, colour in colours for channel in colour[:3]])
    alphas = bytes(colour[3] for _, colour in colours)
    if all(a == 255 for a in alphas):
        return _encode(paletted)
    return _encode(paletted, transparency=alphas)


def _pixels(data):
    with Image.open(io.BytesIO(data)) as img:
        return img.convert("RGBA").tobytes()


def squeeze(data):
    """The smallest lossless PNG of the same pixels; `data` itself when none
    is smaller or it is no picture Pillow reads."""
    try:
        with Image.open(io.BytesIO(data)) as img:
            img.load()
            if getattr(img, "is_animated", False):
                return data
            rgba = img.convert("RGBA")
            candidates = [_encode(img) if img.mode in ("RGB", "RGBA", "L", "LA", "P") else None,
                          _exact_palette(rgba)]
    except (OSError, ValueError):
        return data
    best = data
    want = None
    for candidate in candidates:
        if candidate is None or len(candidate) >= len(best):
            continue
        if want is None:
            want = rgba.tobytes()
        if _pixels(candidate) == want:
            best = candidate
    return best
