#!/usr/bin/env python3
"""Writes SITE/build-files.json, the list of the web build's files that the
page's service worker (host/web/sw.js) keeps for offline play: every file of
the site with its size and SHA-256, and the build's name, derived from all
of them, so that another build has another name (docs/web.md).

Every file in SITE is listed (a pack added to the site is kept too), but for
the worker itself and the list: the browser updates the worker on its own.

    tools/web/build_files.py SITE
"""
import hashlib
import json
import os
import sys

LIST = "build-files.json"
NOT_LISTED = {LIST, "sw.js"}


def site_files(site):
    """The site's files as paths relative to it, with '/', in sorted order."""
    found = []
    for folder, folders, files in os.walk(site):
        folders[:] = sorted(f for f in folders if not f.startswith("."))
        for name in files:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path not in NOT_LISTED and not name.startswith(".") and not name.endswith(".tmp"):
                found.append(path)
    return sorted(found)


def build_list(site):
    files = []
    whole = hashlib.sha256()
    for path in site_files(site):
        with open(os.path.join(site, path), "rb") as f:
            data = f.read()
        digest = hashlib.sha256(data).hexdigest()
        files.append({"path": path, "bytes": len(data), "sha256": digest})
        whole.update(f"{path}\0{digest}\n".encode("utf-8"))
    return {"build": whole.hexdigest()[:16], "files": files}


def main(argv):
    if len(argv) != 1 or not os.path.isdir(argv[0]):
        print("usage: build_files.py SITE", file=sys.stderr)
        return 2
    site = argv[0]
    text = json.dumps(build_list(site), indent=1) + "\n"
    target = os.path.join(site, LIST)
    try:
        with open(target, encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except FileNotFoundError:
        pass
    with open(target + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(target + ".tmp", target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
