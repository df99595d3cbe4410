#!/usr/bin/env python3
"""Splits the asset folder into the web page's packs (docs/web.md).

The first pack holds what the title, the loading screen, the popups and the
toolkit need (the music too); the level map's and each level's own pictures
and sounds go in a pack of their own, which the page downloads in the
background in play order, the map first.
Which file is whose is read from the game's code and the manifest:

- a file the code of one level names (a literal name, or a pattern such as
  "BP_JigSaw%d_Use%d.png") belongs to that level, the level being the scene
  RedirectView.cpp builds for it and every source of game/ that scene's
  sources include (the shell and the toolkit are shared);
- a file the shell or the toolkit names belongs to the first pack;
- a file only levels name, two or more, has a copy in each of their packs,
  so that a level needs its own pack alone;
- a file no code names belongs to the level whose manifest section ("Level N:
  ...", "Level map") lists it, anything else to the first pack;
- an atlas's page pictures and an effect's picture go with the atlas or effect.

Pictures are recompressed losslessly (tools/assets/pngsqueeze.py, cached by
their bytes in --cache), and files whose bytes are the same are stored once
in a pack (a level's copy of a file in the first pack is read from there).

Writes SITE/packs/NAME-HASH.pack (the stored bytes, back to back) and
SITE/packs.json, which names each pack's file, its size and where each file
lies in it:

  {"packs": [{"name": "first", "file": "packs/first-0123abcd.pack", "bytes": N,
              "files": {"MUSIC.mp3": ["first", OFFSET, SIZE], ...}},
             {"name": "level1", "scene": "Mommy_Eating", ...}, ...]}

and SITE/packs.txt, the pack files one a line (for a list of the site's files).
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

# 0 is the level map, which has a pack of its own too.
LEVELS = range(0, 10)
FIRST = "first"
ASSET_NAME = re.compile(r'"((?:[^"\\]|\\.)*\.(?:png|mp3|plist|json|atlas))"')
INCLUDE = re.compile(r'#include\s+"(game/[^"]+\.h)"')
SCENE_OF_LEVEL = re.compile(r"case\s+(\d+):\s*return\s+(\w+)::createScene\(\)")


def pack_name(level):
    return "map" if level == 0 else f"level{level}"


def play_order():
    return [FIRST] + [pack_name(level) for level in LEVELS]


# --- What the code names -----------------------------------------------------

def _read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def _source_of(root, header):
    """The header and its .cpp beside it, those that exist."""
    paths = [os.path.join(root, header)]
    paths.append(paths[0][:-2] + ".cpp")
    return [p for p in paths if os.path.isfile(p)]


# The level map's scene lives in the shell but has its pack.
OWN_SCREENS = ("game/shell/LevelScreen.h",)


def _shared(header):
    return header.startswith(("game/shell/", "game/toolkit/")) and header not in OWN_SCREENS


def level_scenes(root):
    """{level: scene class}, as RedirectView.cpp builds them."""
    redirect = _read(os.path.join(root, "game/shell/RedirectView.cpp"))
    scenes = {int(n): cls for n, cls in SCENE_OF_LEVEL.findall(redirect) if int(n) in LEVELS}
    missing = [n for n in LEVELS if n not in scenes]
    if missing:
        raise SystemExit(f"make_packs: RedirectView.cpp builds no scene for level(s) {missing}")
    return scenes


def level_sources(root):
    """{level: [source paths]}: the level's scene and what it includes of game/,
    the shell and the toolkit left out."""
    found = {}
    for level, cls in level_scenes(root).items():
        matches = [h for h in _all_headers(root) if os.path.basename(h) == cls + ".h" and not _shared(h)]
        if len(matches) != 1:
            raise SystemExit(f"make_packs: level {level}'s scene {cls} has {len(matches)} headers in game/")
        seen, todo, sources = set(), [matches[0]], []
        while todo:
            header = todo.pop()
            if header in seen or _shared(header):
                continue
            seen.add(header)
            for path in _source_of(root, header):
                sources.append(path)
                todo.extend(INCLUDE.findall(_read(path)))
        found[level] = sorted(sources)
    return found


def _all_headers(root):
    headers = []
    for folder, _, files in os.walk(os.path.join(root, "game")):
        headers += [os.path.relpath(os.path.join(folder, f), root) for f in files if f.endswith(".h")]
    return sorted(headers)


def shared_sources(root):
    paths = []
    for sub in ("game/shell", "game/toolkit"):
        for folder, _, files in os.walk(os.path.join(root, sub)):
            paths += [os.path.join(folder, f) for f in files if f.endswith((".cpp", ".h"))]
    own = {os.path.join(root, h[:-2] + ext) for h in OWN_SCREENS for ext in (".h", ".cpp")}
    return sorted(p for p in paths if p not in own)


def _matcher(literal):
    """A regex for a name the code gives, printf patterns included."""
    parts = re.split(r"(%[-+ 0#]*\d*(?:\.\d+)?[dis])", literal.replace('\\"', '"'))
    pattern = "".join(r"\d+" if i % 2 else re.escape(p) for i, p in enumerate(parts))
    return re.compile(pattern + r"\Z")


TOKEN = re.compile(r'"(?:[^"\\\n]|\\.)*"|//[^\n]*|/\*.*?\*/', re.S)


def _without_comments(code):
    """The code with its comments gone (names in comments are examples)."""
    return TOKEN.sub(lambda m: m.group(0) if m.group(0).startswith('"') else " ", code)


def names_in(paths, files):
    """The files of `files` that the code in `paths` names."""
    named = set()
    for path in paths:
        for literal in ASSET_NAME.findall(_without_comments(_read(path))):
            if "%" not in literal:
                if literal in files:
                    named.add(literal)
                continue
            rx = _matcher(literal)
            named.update(f for f in files if rx.match(f))
    return named


# --- What the manifest places in each level's section ------------------------

def manifest_levels(manifest_path):
    """{file: level} for the files the manifest lists under "Level N: ..."
    (0 under "Level map"), None for the others."""
    from assets import manifest
    heading = re.compile(r"#\s*Level\s+(?:(\d+):|(map)\b)")
    sections = []  # (line, level or 0)
    lines = _read(manifest_path).splitlines()
    for i, line in enumerate(lines, 1):
        # A section's title sits between two rules.
        if line.startswith("# ----") and i < len(lines) and not lines[i].startswith("# ----") \
                and lines[i].startswith("# "):
            match = heading.match(lines[i])
            sections.append((i + 1, None if not match else 0 if match.group(2) else int(match.group(1))))
    placed = {}
    for entry in manifest.read(manifest_path):
        level = None
        for start, section_level in sections:
            if start <= entry.line:
                level = section_level
        for name in entry.outputs():
            placed[name] = level
    return placed


# --- Assignment --------------------------------------------------------------

def _references(folder_of, name):
    """The files an atlas (its pages) or an effect (its picture) names."""
    path = os.path.join(folder_of[name], name)
    if name.endswith(".atlas"):
        text = _read(path).splitlines()
        # A page starts after a blank line (and at the top) with its file name.
        pages, fresh = [], True
        for line in text:
            if not line.strip():
                fresh = True
                continue
            if fresh and ":" not in line:
                pages.append(line.strip())
            fresh = False
        return pages
    if name.endswith(".plist"):
        match = re.search(r"<key>textureFileName</key>\s*<string>([^<]*)</string>", _read(path))
        return [match.group(1)] if match else []
    return []


def assign(files, folder_of, per_level_named, shared_named, manifest_placed):
    """{file: [pack names]}: the first pack alone, or every level pack whose
    level uses the file."""
    users = {}
    for level, named in per_level_named.items():
        for name in named:
            users.setdefault(name, set()).add(pack_name(level))
    owner = {}
    for name in files:
        if name in shared_named:
            owner[name] = {FIRST}
        elif name in users:
            # Only levels name it: a copy in each of their packs, so that
            # every level needs its own pack alone.
            owner[name] = set(users[name])
        else:
            level = manifest_placed.get(name)
            owner[name] = {pack_name(level) if level in LEVELS else FIRST}
    # An atlas's pages and an effect's picture go where it goes.
    wanted_by = {}
    for name in files:
        if name.endswith((".atlas", ".plist")):
            for ref in _references(folder_of, name):
                if ref in files:
                    wanted_by.setdefault(ref, set()).update(owner[name])
    for ref, packs in wanted_by.items():
        if ref not in shared_named and ref not in users:
            owner[ref] = set()
        owner[ref] |= packs
    order = play_order()
    return {name: [FIRST] if FIRST in packs else sorted(packs, key=order.index)
            for name, packs in owner.items()}


# --- Writing -----------------------------------------------------------------

def _squeezed(job):
    name, path, cache = job
    with open(path, "rb") as f:
        data = f.read()
    if not name.endswith(".png"):
        return name, data
    key = hashlib.sha256(data).hexdigest()
    cached = os.path.join(cache, key + ".png") if cache else None
    if cached and os.path.isfile(cached):
        with open(cached, "rb") as f:
            return name, f.read()
    from assets import pngsqueeze
    small = pngsqueeze.squeeze(data)
    if cached:
        os.makedirs(cache, exist_ok=True)
        with open(cached + ".tmp", "wb") as f:
            f.write(small)
        os.replace(cached + ".tmp", cached)
    return name, small


def build(folders, manifest_path, root, site, cache=None, jobs=None):
    folder_of = {}
    for folder in folders:  # earlier folders win, as on the asset search path
        for name in sorted(os.listdir(folder)):
            if name.startswith(".") or not os.path.isfile(os.path.join(folder, name)):
                continue
            # The home-screen icons sit beside the page, not in a pack.
            if name.startswith("web_icon_"):
                continue
            folder_of.setdefault(name, folder)
    files = sorted(folder_of)
    per_level = {level: names_in(paths, files) for level, paths in level_sources(root).items()}
    shared = names_in(shared_sources(root), files)
    owner = assign(files, folder_of, per_level, shared, manifest_levels(manifest_path))

    work = [(name, os.path.join(folder_of[name], name), cache) for name in files]
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        data = dict(pool.map(_squeezed, work, chunksize=8))

    order = play_order()
    scenes = {pack_name(level): cls for level, cls in level_scenes(root).items()}
    packs, stored_first = [], {}
    os.makedirs(os.path.join(site, "packs"), exist_ok=True)
    written = set()
    for pack in order:
        blobs, where, entries = [], {}, {}
        offset = 0
        for name in files:
            if pack not in owner[name]:
                continue
            body = data[name]
            digest = hashlib.sha256(body).digest()
            if pack != FIRST and digest in stored_first:
                entries[name] = stored_first[digest]
                continue
            if digest not in where:
                where[digest] = [pack, offset, len(body)]
                blobs.append(body)
                offset += len(body)
            entries[name] = where[digest]
        if pack == FIRST:
            stored_first = dict(where)
        content = b"".join(blobs)
        file = f"packs/{pack}-{hashlib.sha256(content).hexdigest()[:12]}.pack"
        _write_if_changed(os.path.join(site, file), content)
        written.add(os.path.basename(file))
        extra = {"scene": scenes[pack]} if pack in scenes else {}
        packs.append({"name": pack, **extra, "file": file, "bytes": len(content), "files": entries})
    for stale in os.listdir(os.path.join(site, "packs")):
        if stale not in written:
            os.remove(os.path.join(site, "packs", stale))
    _write_if_changed(os.path.join(site, "packs.json"),
                      (json.dumps({"packs": packs}, indent=1, sort_keys=False) + "\n").encode())
    _write_if_changed(os.path.join(site, "packs.txt"), "".join(p["file"] + "\n" for p in packs).encode())
    return packs, owner, per_level


def _write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main(argv):
    parser = argparse.ArgumentParser(description="Splits the asset folders into the web page's packs.")
    parser.add_argument("--manifest", required=True, help="assets/manifest")
    parser.add_argument("--source", required=True, help="the repository (its game/ is read)")
    parser.add_argument("--cache", help="folder for recompressed pictures, by their bytes")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("site", help="where packs/ and packs.json go")
    parser.add_argument("folders", nargs="+", help="asset folders, the first winning (a real pack, then the placeholder)")
    args = parser.parse_args(argv)
    packs, _, _ = build(args.folders, args.manifest, args.source, args.site, args.cache, max(1, args.jobs))
    print("make_packs: " + ", ".join(f"{p['name']} {p['bytes']} bytes ({len(p['files'])} files)" for p in packs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
