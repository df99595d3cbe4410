#!/usr/bin/env python3
"""Makes the game's placeholder asset pack from assets/manifest.

    make_assets.py MANIFEST OUTDIR      make (or bring up to date) the pack
    make_assets.py --list MANIFEST      print every file the manifest names

Every picture, sound, particle effect and skeleton the game loads is made as
a stand-in: pictures of what each file shows (found from its name), sized
for its role, short distinct sounds, simple effects; --names writes the file
names on the pictures instead. The same manifest always gives the same files; a file whose
bytes did not change is not rewritten. docs/assets.md describes the manifest.

Needs Python 3 with Pillow (Debian: python3-pil). Uses the colour emoji font
(fonts-noto-color-emoji), espeak-ng for the spoken praise and lame for MP3
when they are installed, and says so.
"""
import argparse
import concurrent.futures
import os
import sys
import time

# The generator runs from the source tree: leave no bytecode caches in it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import PIL  # noqa: F401
except ImportError:
    sys.exit("make_assets.py: Pillow is missing; install the Debian package python3-pil "
             "(apt-get install python3-pil) and build again.")

from assets import images, manifest, particles, pictures, skeletons, sounds  # noqa: E402

CONTENTS_FILE = ".pack-contents"  # what the last run made, so stale files can go


def _outputs_of(entry, tools, names):
    """{file name: bytes} for one entry."""
    if entry.kind == "image":
        return {entry.name: images.make(entry, names)}
    if entry.kind == "sound":
        return {entry.name: sounds.make(entry, tools)}
    if entry.kind == "particle":
        return {entry.name: particles.make(entry)}
    return skeletons.make(entry)


def _write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def _make_entry(job):
    entry, outdir, tools, names = job
    try:
        written = 0
        for name, data in _outputs_of(entry, tools, names).items():
            written += _write_if_changed(os.path.join(outdir, name), data)
        return entry.kind, written, None
    except Exception as err:  # reported with the manifest line, then the run fails
        return entry.kind, 0, f"line {entry.line}: {entry.name}: {type(err).__name__}: {err}"


def _check_textures(entries):
    """Every particle effect's picture must be in the pack too."""
    names = {e.name for e in entries if e.kind == "image"}
    missing = [f"line {e.line}: {e.name} uses {e.args[1]}, which no image line makes"
               for e in entries if e.kind == "particle" and e.args[1] not in names]
    if missing:
        raise manifest.ManifestError("\n".join(missing))


def _remove_stale(outdir, made):
    """Deletes files an earlier run made that the manifest no longer names."""
    listing = os.path.join(outdir, CONTENTS_FILE)
    try:
        with open(listing, encoding="utf-8") as f:
            before = [line.rstrip("\n") for line in f if line.strip()]
    except FileNotFoundError:
        before = []
    removed = 0
    for name in before:
        path = os.path.join(outdir, name)
        if name not in made and os.path.dirname(name) == "" and os.path.isfile(path):
            os.remove(path)
            removed += 1
    _write_if_changed(listing, ("\n".join(sorted(made)) + "\n").encode("utf-8"))
    return removed


def _report_tools(tools):
    if tools["lame"]:
        print("make_assets: sounds encoded as MP3 with lame")
    else:
        print("make_assets: lame not found (Debian package lame): sounds are WAV data under their .mp3 names")
    if tools["espeak-ng"]:
        print("make_assets: praise words spoken with espeak-ng")
    else:
        print("make_assets: espeak-ng not found (Debian package espeak-ng): praise words are tones")
    if pictures.have_emoji():
        print("make_assets: pictures of things from the colour emoji font")
    else:
        print("make_assets: no colour emoji font (Debian package fonts-noto-color-emoji): "
              "things are drawn as plain shapes")


def make_pack(manifest_path, outdir, jobs, names=False):
    started = time.monotonic()
    entries = manifest.read(manifest_path)
    _check_textures(entries)
    os.makedirs(outdir, exist_ok=True)
    tools = sounds.tools_found()
    _report_tools(tools)

    counts, written, errors = {}, 0, []
    work = [(e, outdir, tools, names) for e in entries]
    # Sounds and skeletons take longest: start them first.
    work.sort(key=lambda job: {"sound": 0, "skeleton": 1}.get(job[0].kind, 2))
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        for kind, changed, error in pool.map(_make_entry, work, chunksize=4):
            counts[kind] = counts.get(kind, 0) + 1
            written += changed
            if error:
                errors.append(error)
    if errors:
        for error in errors:
            print(f"make_assets: {manifest_path}: {error}", file=sys.stderr)
        return 1

    made = {name for e in entries for name in e.outputs()}
    removed = _remove_stale(outdir, made)
    summary = ", ".join(f"{counts.get(k, 0)} {k}s" for k in manifest.KINDS)
    print(f"make_assets: {len(made)} files ({summary}) in {outdir}: "
          f"{written} written, {removed} removed, {time.monotonic() - started:.1f} s")
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description="Makes the placeholder asset pack from the manifest.")
    parser.add_argument("--list", action="store_true", help="print every file the manifest names, then stop")
    parser.add_argument("--names", action="store_true",
                        help="write each picture's file name on it and mark the working end of tools "
                             "(for finding pictures on a screenshot)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="worker processes")
    parser.add_argument("manifest")
    parser.add_argument("outdir", nargs="?")
    args = parser.parse_args(argv)
    try:
        if args.list:
            for entry in manifest.read(args.manifest):
                print("\n".join(entry.outputs()))
            return 0
        if not args.outdir:
            parser.error("OUTDIR is needed unless --list is given")
        return make_pack(args.manifest, args.outdir, max(1, args.jobs), args.names)
    except manifest.ManifestError as err:
        print(f"make_assets: {args.manifest}: {err}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
