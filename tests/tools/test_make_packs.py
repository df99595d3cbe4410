"""The web page's pack split (tools/web/make_packs.py) on a small game of its
own: which pack each file goes to, that equal bytes are stored once, and
that the pictures' recompression keeps every pixel.

    python3 -m unittest tests/tools/test_make_packs.py
"""
import io
import json
import os
import random
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))

from PIL import Image  # noqa: E402

import make_packs  # noqa: E402
from assets import pngsqueeze  # noqa: E402

REDIRECT = "\n".join(["case 0: return LevelScreen::createScene();"] +
                     [f"case {n}: return Scene{n}::createScene();" for n in range(1, 10)])
MANIFEST = """
# ---------------------------------------------------------------------------
# Shared by every screen
# ---------------------------------------------------------------------------
sound MUSIC.mp3 music
# ---------------------------------------------------------------------------
# Level map
# ---------------------------------------------------------------------------
image LS_Tree.png 8 8 round
# ---------------------------------------------------------------------------
# Level 2: two
# ---------------------------------------------------------------------------
image Two_Built3.png 8 8 round
"""


def png(colour, size=(8, 8)):
    buf = io.BytesIO()
    Image.new("RGBA", size, colour).save(buf, "PNG")
    return buf.getvalue()


class SplitsTheGame(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        w = self.work.name
        self.root, self.assets, self.site = (os.path.join(w, d) for d in ("repo", "assets", "site"))
        sources = {
            "game/shell/RedirectView.cpp": REDIRECT,
            "game/shell/MainScreen.cpp": 'play("MUSIC.mp3"); sprite("Title.png");',
            "game/shell/LevelScreen.h": "",
            "game/shell/LevelScreen.cpp": 'sprite("LS_Home.png");',
            "game/toolkit/Helpers.cpp": 'sprite("Hint.png");',
            "game/mother/Scene1.h": '#include "game/mother/Popup1.h"',
            "game/mother/Scene1.cpp": 'sprite("Both.png"); sprite("Skin.atlas");',
            "game/mother/Popup1.cpp": 'sprite(format("One_Step%d.png", n));',
            "game/mother/Scene2.cpp": '/* names in comments do not count: "One_Own.png" */ sprite("Both.png"); sprite("Same2.png"); sprite("TitleCopy.png");',
        }
        for n in range(3, 10):
            sources[f"game/baby/Scene{n}.h"] = ""
        sources["game/mother/Scene2.h"] = sources["game/mother/Scene1.h"].replace("Popup1", "Nothing")
        for name, text in sources.items():
            os.makedirs(os.path.dirname(os.path.join(self.root, name)), exist_ok=True)
            with open(os.path.join(self.root, name), "w") as f:
                f.write(text)
        self.manifest = os.path.join(self.root, "manifest")
        with open(self.manifest, "w") as f:
            f.write(MANIFEST)
        files = {
            "MUSIC.mp3": b"ID3 music", "Title.png": png("red"), "TitleCopy.png": png("red"),
            "LS_Home.png": png("green"), "LS_Tree.png": png("teal"), "Hint.png": png("blue"),
            "One_Own.png": png("navy"), "One_Step1.png": png("pink"), "One_Step12.png": png("pink"),
            "Both.png": png("white"), "Same2.png": png("gray"), "Two_Built3.png": png("olive"),
            "Skin.atlas": b"\nSkin.png\nsize: 8,8\nformat: RGBA8888\n", "Skin.png": png("tan"),
            "Stray.png": png("black"),
        }
        os.makedirs(self.assets)
        for name, data in files.items():
            with open(os.path.join(self.assets, name), "wb") as f:
                f.write(data)

    def tearDown(self):
        self.work.cleanup()

    def split(self):
        make_packs.build([self.assets], self.manifest, self.root, self.site, jobs=1)
        with open(os.path.join(self.site, "packs.json")) as f:
            return {pack["name"]: pack for pack in json.load(f)["packs"]}

    def test_each_file_goes_where_its_users_are(self):
        packs = self.split()
        self.assertEqual(list(packs), make_packs.play_order())
        cases = [
            # (file, the packs holding it)
            ("MUSIC.mp3", ["first"]),            # the shell names it
            ("Hint.png", ["first"]),             # the toolkit names it
            ("Stray.png", ["first"]),            # nothing names it, no level's section lists it
            ("LS_Home.png", ["map"]),            # the map's own code
            ("LS_Tree.png", ["map"]),            # the map's manifest section
            ("One_Step1.png", ["level1"]),       # a pattern in a popup the level includes
            ("One_Step12.png", ["level1"]),
            ("One_Own.png", ["first"]),          # named only in a comment
            ("Both.png", ["level1", "level2"]),  # two levels: a copy in each
            ("Two_Built3.png", ["level2"]),      # a built name, placed by its section
            ("Skin.atlas", ["level1"]),
            ("Skin.png", ["level1"]),            # the atlas's page goes with it
        ]
        for name, holders in cases:
            with self.subTest(name):
                self.assertEqual([p for p in packs if name in packs[p]["files"]], holders)
        self.assertEqual(packs["level1"]["scene"], "Scene1")
        self.assertEqual(packs["map"]["scene"], "LevelScreen")

    def test_equal_bytes_are_stored_once_and_the_pack_holds_what_the_index_says(self):
        packs = self.split()
        # A level's picture with the bytes of one in the first pack is read from there.
        self.assertEqual(packs["level2"]["files"]["TitleCopy.png"], packs["first"]["files"]["Title.png"])
        one = packs["level1"]["files"]
        self.assertEqual(one["One_Step1.png"], one["One_Step12.png"])
        for pack in packs.values():
            with open(os.path.join(self.site, pack["file"]), "rb") as f:
                stored = {pack["name"]: f.read()}
            self.assertEqual(len(stored[pack["name"]]), pack["bytes"])
            for name, (holder, offset, size) in pack["files"].items():
                if holder != pack["name"]:
                    continue
                body = stored[holder][offset:offset + size]
                with open(os.path.join(self.assets, name), "rb") as f:
                    original = f.read()
                if name.endswith(".png"):
                    self.assertEqual(Image.open(io.BytesIO(body)).convert("RGBA").tobytes(),
                                     Image.open(io.BytesIO(original)).convert("RGBA").tobytes(), name)
                else:
                    self.assertEqual(body, original, name)

    def test_a_real_folder_in_front_replaces_files_and_old_packs_go(self):
        self.split()
        real = os.path.join(self.work.name, "real")
        os.makedirs(real)
        with open(os.path.join(real, "Hint.png"), "wb") as f:
            f.write(png("yellow", (16, 16)))
        make_packs.build([real, self.assets], self.manifest, self.root, self.site, jobs=1)
        with open(os.path.join(self.site, "packs.json")) as f:
            first = json.load(f)["packs"][0]
        with open(os.path.join(self.site, "packs.txt")) as f:
            listed = sorted(line.split("/")[1] for line in f.read().split())
        self.assertEqual(sorted(os.listdir(os.path.join(self.site, "packs"))), listed)
        with open(os.path.join(self.site, first["file"]), "rb") as f:
            _, offset, size = first["files"]["Hint.png"]
            f.seek(offset)
            self.assertEqual(Image.open(io.BytesIO(f.read(size))).size, (16, 16))


class SqueezesLosslessly(unittest.TestCase):
    def test_pixels_stay_and_nothing_grows(self):
        rng = random.Random(7)
        few = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
        for x in range(64):
            for y in range(0, 64, 3):
                few.putpixel((x, y), [(255, 0, 0, 255), (0, 0, 255, 128)][(x + y) % 2])
        many = Image.new("RGB", (64, 64))
        many.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(64 * 64)])
        for name, img in [("a few colours, some see-through", few), ("noise", many)]:
            with self.subTest(name):
                buf = io.BytesIO()
                img.save(buf, "PNG", compress_level=1)
                small = pngsqueeze.squeeze(buf.getvalue())
                self.assertLessEqual(len(small), len(buf.getvalue()))
                self.assertEqual(Image.open(io.BytesIO(small)).convert("RGBA").tobytes(),
                                 img.convert("RGBA").tobytes())
        self.assertEqual(pngsqueeze.squeeze(b"not a picture"), b"not a picture")


if __name__ == "__main__":
    unittest.main()
