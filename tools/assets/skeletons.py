"""Placeholder skeletons in the engine's format (docs/skeleton-format.md): a
few bones with labelled pictures, a text atlas and its page, and the named
animations the game plays.

Skeleton space has y up and its origin at the figure's feet, which is where
the game places the node. Angles are degrees, clockwise positive.
"""
import json

from PIL import Image

from . import images

PAGE_WIDTH = 512
PADDING = 4

SKIN = "f2c9a0"


def _bone(name, parent=None, x=0, y=0):
    bone = {"name": name}
    if parent:
        bone["parent"] = parent
    if x:
        bone["x"] = x
    if y:
        bone["y"] = y
    return bone


def _keys(kind, *points):
    """Timeline keys: rotate takes (time, angle), translate and scale (time, x, y)."""
    if kind == "rotate":
        return [{"time": t, "angle": a} for t, a in points]
    return [{"time": t, "x": x, "y": y} for t, x, y in points]


# Each rig: bones, then (slot, bone, region, width, height, shape, colour, x, y,
# picture options) in draw order (back first), then animations. The head
# carries the eyes and mouth, so the figure's name goes on its body.

def _baby():
    # The mouth sits at (0, 270): where every baby scene puts its mouth target
    # once it has placed and scaled the baby.
    bones = [
        _bone("root"),
        _bone("legs", "root", y=24),
        _bone("body", "root", y=110),
        _bone("head", "body", y=190),
        _bone("eyes", "head", y=28),
        _bone("jaw", "head", y=-30),
        _bone("arm_l", "body", x=-92, y=50),
        _bone("arm_r", "body", x=92, y=50),
    ]
    parts = [
        ("legs", "legs", "baby_legs", 180, 56, "round", SKIN, 0, 0, {}),
        ("arm_l", "arm_l", "baby_arm_l", 46, 120, "round", SKIN, 0, -48, {}),
        ("arm_r", "arm_r", "baby_arm_r", 46, 120, "round", SKIN, 0, -48, {}),
        ("body", "body", "baby_body", 200, 200, "onesie", "9fd0ff", 0, 0, {}),
        ("head", "head", "baby_head", 190, 180, "head", SKIN, 0, 0, {"curl": "yes"}),
        ("eyes", "eyes", "baby_eyes", 110, 30, "eyes", "302030", 0, 0, {}),
        ("mouth", "jaw", "baby_mouth", 56, 26, "smile", "d04050", 0, 0, {}),
    ]
    animations = {
        # Breathing, the head rocking and the arms waving a little, so a
        # still baby is plainly alive.
        "Idle": {"duration": 2.0, "bones": {
            "body": {"scale": _keys("scale", (0, 1, 1), (1.0, 1.02, 1.06), (2.0, 1, 1))},
            "head": {"translate": _keys("translate", (0, 0, 0), (1.0, 0, 6), (2.0, 0, 0)),
                     "rotate": _keys("rotate", (0, -5), (1.0, 5), (2.0, -5))},
            "arm_l": {"rotate": _keys("rotate", (0, 0), (1.0, 20), (2.0, 0))},
            "arm_r": {"rotate": _keys("rotate", (0, 0), (1.0, -20), (2.0, 0))},
            "eyes": {"scale": _keys("scale", (0, 1, 1), (1.7, 1, 1), (1.8, 1, 0.1), (1.9, 1, 1), (2.0, 1, 1))},
        }},
        # Head hung low and tilted, eyes half shut, the mouth a small frown
        # (the smile turned over).
        "Sad": {"duration": 2.0, "bones": {
            "head": {"translate": _keys("translate", (0, 0, -14), (2.0, 0, -14)),
                     "rotate": _keys("rotate", (0, 8), (1.0, 4), (2.0, 8))},
            "eyes": {"scale": _keys("scale", (0, 1, 0.6), (2.0, 1, 0.6))},
            "jaw": {"scale": _keys("scale", (0, 0.8, -0.6), (2.0, 0.8, -0.6))},
            "arm_l": {"rotate": _keys("rotate", (0, -6), (2.0, -6))},
            "arm_r": {"rotate": _keys("rotate", (0, 6), (2.0, 6))},
        }},
        # Shaking head, a wide frown, fists at the eyes.
        "Cry": {"duration": 0.6, "bones": {
            "head": {"rotate": _keys("rotate", (0, -8), (0.15, 8), (0.3, -8), (0.45, 8), (0.6, -8))},
            "body": {"translate": _keys("translate", (0, 0, 0), (0.15, 3, 0), (0.45, -3, 0), (0.6, 0, 0))},
            "eyes": {"scale": _keys("scale", (0, 1, 0.3), (0.6, 1, 0.3))},
            "jaw": {"scale": _keys("scale", (0, 1.3, -1.4), (0.3, 1.4, -1.8), (0.6, 1.3, -1.4))},
            "arm_l": {"rotate": _keys("rotate", (0, 150), (0.3, 165), (0.6, 150))},
            "arm_r": {"rotate": _keys("rotate", (0, -150), (0.3, -165), (0.6, -150))},
        }},
        # Chewing: the jaw opens and closes three times, the head nods.
        "Eat": {"duration": 1.2, "bones": {
            "jaw": {"scale": _keys("scale", (0, 1, 1), (0.2, 1, 2), (0.4, 1, 0.5), (0.6, 1, 2),
                                   (0.8, 1, 0.5), (1.0, 1, 1.8), (1.2, 1, 1)),
                    "translate": _keys("translate", (0, 0, 0), (0.2, 0, -4), (0.4, 0, 0), (0.6, 0, -4),
                                       (0.8, 0, 0), (1.0, 0, -4), (1.2, 0, 0))},
            "head": {"rotate": _keys("rotate", (0, 0), (0.3, 4), (0.6, 0), (0.9, 4), (1.2, 0))},
        }},
        # Two hops with the arms thrown up and a big smile.
        "Happy": {"duration": 1.0, "bones": {
            "root": {"translate": _keys("translate", (0, 0, 0), (0.25, 0, 40), (0.5, 0, 0), (0.75, 0, 25),
                                        (1.0, 0, 0))},
            "arm_l": {"rotate": _keys("rotate", (0, 0), (0.25, 120), (0.5, 60), (0.75, 120), (1.0, 0))},
            "arm_r": {"rotate": _keys("rotate", (0, 0), (0.25, -120), (0.5, -60), (0.75, -120), (1.0, 0))},
            "jaw": {"scale": _keys("scale", (0, 1, 1), (0.25, 1.4, 1.4), (0.75, 1.4, 1.4), (1.0, 1, 1))},
        }},
    }
    return bones, parts, animations


def _mother():
    # About 250 wide and 550 tall from her feet; the title and loading screens
    # stand her at (1162, 11), so she fits between x 1040 and 1284.
    bones = [
        _bone("root"),
        _bone("legs", "root", y=80),
        _bone("body", "root", y=250),
        _bone("head", "body", y=185),
        _bone("hair", "head", y=15),
        _bone("eyes", "head", y=10),
        _bone("smile", "head", y=-40),
        _bone("arm_l", "body", x=-100, y=110),
        _bone("arm_r", "body", x=100, y=110),
    ]
    parts = [
        ("hair", "hair", "mother_hair", 190, 200, "ellipse", "6b4226", 0, 0, {"label": "no"}),
        ("legs", "legs", "mother_legs", 120, 160, "round", SKIN, 0, 0, {}),
        ("arm_l", "arm_l", "mother_arm_l", 44, 220, "round", SKIN, 0, -95, {}),
        ("arm_r", "arm_r", "mother_arm_r", 44, 220, "round", SKIN, 0, -95, {}),
        ("body", "body", "mother_body", 220, 300, "dress", "e86a9a", 0, 0, {}),
        ("head", "head", "mother_head", 150, 170, "head", SKIN, 0, 0, {}),
        ("eyes", "eyes", "mother_eyes", 90, 24, "eyes", "302030", 0, 0, {}),
        ("smile", "smile", "mother_smile", 40, 14, "smile", "d04050", 0, 0, {}),
    ]
    animations = {
        # Breathing and a sway, a wave, and a blink near the end of each pass.
        "Idle_EB": {"duration": 3.0, "bones": {
            "body": {"scale": _keys("scale", (0, 1, 1), (1.5, 1, 1.03), (3.0, 1, 1)),
                     "rotate": _keys("rotate", (0, 0), (1.5, 3), (3.0, 0))},
            "head": {"rotate": _keys("rotate", (0, -4), (1.5, 5), (3.0, -4))},
            "eyes": {"scale": _keys("scale", (0, 1, 1), (2.5, 1, 1), (2.6, 1, 0.1), (2.7, 1, 1), (3.0, 1, 1))},
            # A wave of the hand on the screen's side (she stands at its right edge).
            "arm_l": {"rotate": _keys("rotate", (0, 0), (0.5, 150), (0.8, 125), (1.1, 150), (1.4, 125),
                                      (1.7, 150), (2.2, 0), (3.0, 0))},
            "arm_r": {"rotate": _keys("rotate", (0, 0), (1.5, -12), (3.0, 0))},
        }},
    }
    return bones, parts, animations


RIGS = {"baby": _baby, "mother": _mother}


def _pack(parts):
    """Shelf-packs the region pictures; returns {region: (x, y)} and the page size."""
    spots, x, y, shelf = {}, PADDING, PADDING, 0
    for _, _, region, w, h, *_ in parts:
        if x + w + PADDING > PAGE_WIDTH:
            x, y, shelf = PADDING, y + shelf + PADDING, 0
        spots[region] = (x, y)
        x += w + PADDING
        shelf = max(shelf, h)
    height = y + shelf + PADDING
    return spots, (PAGE_WIDTH, (height + 3) // 4 * 4)


def make(entry):
    """{file name: bytes} for a manifest 'skeleton' entry: STEM.json, STEM.atlas, STEM.png."""
    stem, rig = entry.name, entry.args[0]
    if rig not in RIGS:
        raise ValueError(f"unknown skeleton rig '{rig}' (known: {', '.join(sorted(RIGS))})")
    bones, parts, animations = RIGS[rig]()
    spots, page_size = _pack(parts)
    page_name = stem + ".png"

    page = Image.new("RGBA", page_size, (0, 0, 0, 0))
    atlas = [f"# {stem}: the pictures of the placeholder {rig}", f"page {page_name}"]
    slots, attachments = [], {}
    for slot, bone, region, w, h, shape, colour, ax, ay, opts in parts:
        px, py = spots[region]
        page.alpha_composite(images.render(region, w, h, shape, colour, dict(opts, look="none")), (px, py))
        atlas.append(f"region {region} {px} {py} {w} {h}")
        slots.append({"name": slot, "bone": bone, "attachment": region})
        if ax or ay:
            attachments[region] = {"x": ax, "y": ay, "width": w, "height": h}

    skeleton = {"bones": bones, "slots": slots, "attachments": attachments, "animations": animations}
    return {
        stem + ".json": (json.dumps(skeleton, indent=1) + "\n").encode("utf-8"),
        stem + ".atlas": ("\n".join(atlas) + "\n").encode("utf-8"),
        page_name: images.png_bytes(page),
    }
