"""Reads assets/manifest: one entry a line, names expanded from brace ranges."""
import itertools
import re
import shlex
from dataclasses import dataclass, field

KINDS = ("image", "sound", "particle", "skeleton")
COLOUR_WORDS = ("auto", "light", "white", "dark")
_HEX_COLOUR = re.compile(r"^[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$")
_BRACE = re.compile(r"\{([^{}]*)\}")
_RANGE = re.compile(r"^(-?\d+)\.\.(-?\d+)$")


class ManifestError(Exception):
    pass


@dataclass
class Entry:
    kind: str
    name: str
    line: int
    args: list = field(default_factory=list)     # positional fields after the name
    options: dict = field(default_factory=dict)  # OPTION=VALUE fields

    def outputs(self):
        """The files this entry writes into the pack."""
        if self.kind == "skeleton":
            return [self.name + ".json", self.name + ".atlas", self.name + ".png"]
        return [self.name]


def expand_braces(text):
    """'a{1..3}b{x,y}' -> a1bx a1by a2bx ... in order; no braces -> [text]."""
    parts = _BRACE.split(text)
    # split() alternates literal text and brace bodies.
    choices = []
    for i, part in enumerate(parts):
        if i % 2 == 0:
            choices.append([part])
            continue
        items = []
        for item in part.split(","):
            m = _RANGE.match(item.strip())
            if m:
                a, b = int(m.group(1)), int(m.group(2))
                step = 1 if b >= a else -1
                items.extend(str(n) for n in range(a, b + step, step))
            else:
                items.append(item)
        choices.append(items)
    return ["".join(combo) for combo in itertools.product(*choices)]


def _split_fields(text, lineno):
    try:
        return shlex.split(text, comments=True)
    except ValueError as err:
        raise ManifestError(f"line {lineno}: {err}") from None


def _parse_image(fields, lineno):
    if len(fields) < 4:
        raise ManifestError(f"line {lineno}: image needs NAME WIDTH HEIGHT SHAPE")
    name, w, h, shape = fields[:4]
    try:
        width, height = int(w), int(h)
    except ValueError:
        raise ManifestError(f"line {lineno}: width and height must be whole numbers") from None
    if width <= 0 or height <= 0:
        raise ManifestError(f"line {lineno}: width and height must be above 0")
    rest = fields[4:]
    colour = "auto"
    if rest and "=" not in rest[0]:
        colour = rest.pop(0)
        if colour not in COLOUR_WORDS and not _HEX_COLOUR.match(colour):
            raise ManifestError(f"line {lineno}: unknown colour '{colour}'")
    return name, [width, height, shape, colour], rest


def _parse_options(tokens, lineno):
    options = {}
    for token in tokens:
        key, sep, value = token.partition("=")
        if not sep or not key:
            raise ManifestError(f"line {lineno}: expected OPTION=VALUE, got '{token}'")
        options[key] = value
    return options


def _parse_line(fields, lineno):
    kind = fields[0]
    body = fields[1:]
    if kind == "image":
        name, args, rest = _parse_image(body, lineno)
    elif kind in ("sound", "particle", "skeleton"):
        need = {"sound": 2, "particle": 3, "skeleton": 2}[kind]
        if len(body) < need:
            usage = {"sound": "NAME KIND", "particle": "NAME STYLE TEXTURE", "skeleton": "STEM RIG"}[kind]
            raise ManifestError(f"line {lineno}: {kind} needs {usage}")
        name, args, rest = body[0], body[1:need], body[need:]
    else:
        raise ManifestError(f"line {lineno}: unknown kind '{kind}' (expected one of {', '.join(KINDS)})")
    return kind, name, args, _parse_options(rest, lineno)


def parse(text):
    """The entries of a manifest, in file order, one per expanded name."""
    entries = []
    seen = {}
    for lineno, raw in enumerate(text.splitlines(), start=1):
        fields = _split_fields(raw, lineno)
        if not fields:
            continue
        kind, pattern, args, options = _parse_line(fields, lineno)
        for name in expand_braces(pattern):
            entry = Entry(kind, name, lineno, list(args), dict(options))
            for out in entry.outputs():
                if out in seen:
                    raise ManifestError(f"line {lineno}: '{out}' is already made by line {seen[out]}")
                seen[out] = lineno
            entries.append(entry)
    return entries


def read(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read())
