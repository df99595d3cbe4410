"""The placeholder pack's generator: what each picture shows, that the pack
is the same for the same manifest, and that every picture of the built pack
keeps the size its manifest line gives (hit areas follow the sizes).

    CRADLE_ASSET_DIR=build/assets python3 -m unittest tests/tools/test_make_assets.py
"""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from PIL import Image  # noqa: E402

import make_assets  # noqa: E402
from assets import manifest, motifs  # noqa: E402

SPOON, WATERMELON, GLASS, DIRT = "\U0001F944", "\U0001F349", "@glass", "#8a5a36"


class LooksFromNames(unittest.TestCase):
    def test_names_and_options_say_what_is_drawn(self):
        cases = [
            # (file name, options, colours only, expected look)
            ("BE_PanelWaterMelon.png", {}, False, WATERMELON),   # joined words beat "water"
            ("ME_Juice_glaas.png", {}, False, GLASS),            # the last piece that means something
            ("BC_Tools_Bottle_spoon.png", {}, False, SPOON),
            ("Spa_Durt_nose.png", {}, True, DIRT),               # a stain stays a stain
            ("BE_MysteryThing7.png", {}, False, ""),             # nothing known: the plain shape
            ("BS_PanelItem1.png", {"label": "milk"}, False, "\U0001F37C"),
            ("X_Item2.png", {"look": "cheese,spoon,glass"}, False, SPOON),  # a family, by number
            ("X_Item3.png", {"look": "cheese,spoon,glass"}, False, GLASS),
            ("Spa_face.png", {"look": "none"}, False, ""),
        ]
        for name, opts, colours_only, expected in cases:
            with self.subTest(name=name, opts=opts):
                self.assertEqual(motifs.look_for(name, opts, colours_only), expected)


FIXTURE = """\
image Sandwich_thumb.png 120 90 round
image Long_spoon.png 60 180 round tip=b
image Room_bg.png 400 300 bg f4d9a8
image Shadow.png 80 80 star 303048b0
image Ok_button.png 90 60 button look=@yes
sound tap.mp3 tap
skeleton baby baby
"""


class PackFromAManifest(unittest.TestCase):
    def make(self, folder, names=False):
        path = os.path.join(folder, "manifest")
        with open(path, "w", encoding="utf-8") as f:
            f.write(FIXTURE)
        out = os.path.join(folder, "pack")
        self.assertEqual(make_assets.make_pack(path, out, 2, names), 0)
        return {n: open(os.path.join(out, n), "rb").read() for n in sorted(os.listdir(out)) if n[0] != "."}

    def test_the_same_manifest_gives_the_same_bytes_and_names_only_on_request(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b, \
                tempfile.TemporaryDirectory() as c:
            first, second, named = self.make(a), self.make(b), self.make(c, names=True)
        self.assertEqual(first, second)
        self.assertEqual(sorted(first), sorted(named))
        self.assertNotEqual(first["Sandwich_thumb.png"], named["Sandwich_thumb.png"])


@unittest.skipUnless(os.environ.get("CRADLE_ASSET_DIR"), "CRADLE_ASSET_DIR names no built pack")
class BuiltPack(unittest.TestCase):
    def test_every_picture_keeps_its_size_and_shows_something(self):
        folder = os.environ["CRADLE_ASSET_DIR"]
        entries = [e for e in manifest.read(os.path.join(ROOT, "assets", "manifest")) if e.kind == "image"]
        for e in entries:
            with self.subTest(picture=e.name):
                img = Image.open(os.path.join(folder, e.name))
                self.assertEqual(img.size, (e.args[0], e.args[1]))
                # A picture that draws almost nothing in its box (a glyph
                # missing from the font, a drawing off its canvas) leaves a
                # hit area the child cannot see.
                alpha = img.convert("RGBA").getchannel("A").point(lambda v: 255 if v > 40 else 0)
                covered = alpha.histogram()[255] / (img.size[0] * img.size[1])
                self.assertGreater(covered, 0.05)


if __name__ == "__main__":
    unittest.main()
