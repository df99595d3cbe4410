"""What a placeholder picture shows, found from its name.

A picture's look is a word: given with `look=WORD` in the manifest, else
taken from `label=TEXT`, else found among the words of its file name
(`ME_FC_PanelFruit2` -> me, fc, panel, fruit). Each word below names an
emoji drawn from Debian's colour emoji font, a drawing of our own, or a
colour for the picture's shape. New manifest entries get a fitting look from
their names alone; an unknown name keeps its plain shape.
"""
import re

# (words in the name, what is drawn). The first row with a word of the name
# wins, so the more particular rows come first. A drawing is "@name"
# (images.DRAWINGS); a colour alone is "#rrggbb" and only tints the shape.
LOOKS = (
    # Food and drink
    (("sandwitch", "sandwich"), "\U0001F96A"),
    (("burger",), "\U0001F354"),
    (("bread",), "\U0001F35E"),
    (("cheese",), "\U0001F9C0"),
    (("cucumber", "cucmber"), "\U0001F952"),
    (("olive",), "\U0001FAD2"),
    (("tomato", "tomemto"), "\U0001F345"),
    (("palak", "spinach", "lettuce"), "\U0001F96C"),
    (("strawberry",), "\U0001F353"),
    (("banana",), "\U0001F34C"),
    (("watermelon",), "\U0001F349"),
    (("lemon",), "\U0001F34B"),
    (("icecream",), "\U0001F366"),
    (("icespoon", "spoon"), "\U0001F944"),
    (("juiceice", "ice"), "\U0001F9CA"),
    (("apple",), "\U0001F34E"),
    (("orange",), "\U0001F34A"),
    (("grape", "grapes"), "\U0001F347"),
    (("mango",), "\U0001F96D"),
    (("pineapple",), "\U0001F34D"),
    (("cherry",), "\U0001F352"),
    (("carrot",), "\U0001F955"),
    (("egg",), "\U0001F95A"),
    (("fruit",), ("\U0001F34E", "\U0001F34C", "\U0001F353", "\U0001F34A", "\U0001F347")),
    (("dbo", "oatsdbo"), "\U0001F4E6"),
    (("oats", "ots"), "\U0001F963"),
    (("jug",), "\U0001FAD6"),
    (("dabbo", "tin", "can"), "\U0001F96B"),
    (("milk", "bottle", "bottlw"), "\U0001F37C"),
    (("glaas", "glass"), "@glass"),
    (("knife", "knif"), "\U0001F52A"),
    (("leaf",), "\U0001F343"),
    (("bowl",), "\U0001F963"),
    (("water",), "\U0001F964"),
    (("piece", "slice"), "\U0001F34A"),
    (("hair",), "#6b4226"),
    # Care and tools
    (("shampoo", "cream", "lotion"), "\U0001F9F4"),
    (("shower",), "\U0001F6BF"),
    (("towel",), "@towel"),
    (("maskbrush", "paintbrush"), "\U0001F58C\uFE0F"),
    (("brush",), "@scrubbrush"),
    (("tissue",), "\U0001F9FB"),
    (("thermometer", "thermo"), "\U0001F321\uFE0F"),
    (("scissor", "scissors"), "\u2702\uFE0F"),
    (("spray",), "\U0001F9F4"),
    (("bandad", "bandage", "plaster"), "\U0001FA79"),
    (("twizzer", "ttwizzer", "tweezer", "tweezers"), "#b8c4d0"),
    (("vacumcleaner", "vacuum"), "@vacuum"),
    (("litter", "rubbish"), ("\U0001F34C", "\U0001F96B", "\U0001F9C3", "\U0001F4F0", "\U0001F342", "\U0001F9E6")),
    (("dustbin", "bin"), "\U0001F5D1\uFE0F"),
    (("stethoscope", "steth"), "\U0001FA7A"),
    (("syringe", "injection"), "\U0001F489"),
    (("pill", "medicine"), "\U0001F48A"),
    (("hand",), "\u270B"),
    (("nose",), "\U0001F443"),
    (("lips", "lip"), "\U0001F444"),
    (("kiss",), "\U0001F48B"),
    (("pacifier", "dummy", "soother"), "@pacifier"),
    (("lamp", "light"), "@lamp"),
    (("bed",), "@bed"),
    (("sheet", "blanket"), "@blanket"),
    (("chair",), "@chair"),
    (("clock", "timer"), "@clock"),
    (("xray",), "\U0001FA7B"),
    (("toy", "teddy"), "\U0001F9F8"),
    (("duck",), "\U0001F986"),
    (("pen", "pencil", "crayon"), "\u270F\uFE0F"),
    (("grass", "weed", "seaweed"), "\U0001F33F"),
    (("flower",), "\U0001F33C"),
    (("baby",), "\U0001F476"),
    (("mother", "mommy", "mom"), "\U0001F469"),
    # Clothes
    (("dress",), "\U0001F457"),
    (("shirt", "blouse"), "\U0001F45A"),
    (("shoe", "shoes", "heels"), "\U0001F460"),
    (("hat",), "\U0001F452"),
    (("bow", "ribbon"), "\U0001F380"),
    (("necklace", "beads"), "\U0001F4FF"),
    (("glasses", "specs"), "\U0001F453"),
    (("bag", "handbag"), "\U0001F45C"),
    (("lipstick", "makeup"), "\U0001F484"),
    (("crown",), "\U0001F451"),
    # Buttons and signs
    (("play",), "@play"),
    (("next",), "@next"),
    (("home",), "\U0001F3E0"),
    (("setting", "settings", "gear"), "\u2699\uFE0F"),
    (("menu",), "@menu"),
    (("soundon",), "\U0001F50A"),
    (("soundoff",), "\U0001F507"),
    (("rateus", "rate"), "\u2B50"),
    (("share",), "@share"),
    (("moreapp", "more"), "@plus"),
    (("yes",), "@yes"),
    (("no",), "@no"),
    (("done",), "@yes"),
    (("lock",), "\U0001F512"),
    (("watch", "video"), "\U0001F3AC"),
    # Colours for shapes that stay shapes
    (("durt", "dirt", "dust", "mud"), "#8a5a36"),
    (("blood",), "#d0282a"),
    (("gel",), "#9fe0ff"),
    (("pimple", "pimpal"), "#f08080"),
    (("powder",), "#fffaf0"),
)

_WORD_TO_LOOK = {}
for _words, _look in LOOKS:
    for _w in _words:
        _WORD_TO_LOOK.setdefault(_w, _look)

# Words that say where a picture is used rather than what it is: a panel or a
# thumb of something shows the something.
_ROLE_WORDS = {"panel", "penal", "panal", "thumb", "use", "item", "part", "png", "tools", "tool", "common"}


def _chunks(name):
    """The name's pieces between '_', '-', '.', spaces and digits, each as its
    lower-case words ("BE_PanelWaterMelon1" -> [be], [panel, water, melon])."""
    stem = re.sub(r"\.[A-Za-z0-9]+$", "", name)
    out = []
    for chunk in re.split(r"[_\-. ()]+|\d+", stem):
        parts = [p.lower() for p in re.split(r"(?<=[a-z])(?=[A-Z])", chunk) if p]
        if parts:
            out.append(parts)
    return out


def words(name):
    """Every word a name may mean: each piece's words and their joins
    ("WaterMelon" -> water, melon, watermelon)."""
    out = []
    for parts in _chunks(name):
        for n in range(1, len(parts) + 1):
            out.extend("".join(parts[i:i + n]) for i in range(len(parts) - n + 1))
    return out


def _best_in(parts):
    """The look of one piece: its longest known join, the later on a tie."""
    best, best_len = None, 0
    for n in range(1, len(parts) + 1):
        for i in range(len(parts) - n + 1):
            word = "".join(parts[i:i + n])
            if word in _WORD_TO_LOOK and word not in _ROLE_WORDS and n >= best_len:
                best, best_len = word, n
    return best


def _pick(look, name):
    """A family of looks (a tuple) gives each numbered picture its own: the
    first to number 1 (or 0), the second to number 2..."""
    if isinstance(look, tuple):
        m = re.search(r"(\d+)\D*$", name)
        n = int(m.group(1)) if m else 1
        return look[max(0, n - 1) % len(look)]
    return look


def look_for(name, opts, colours_only=False):
    """What a picture shows: an emoji, '@drawing', '#colour', or '' when
    neither its options nor its name say. A shape that stays a shape asks
    for a colour only ("Spa_Durt_nose" is a brown stain, not a nose)."""
    if "look" in opts:
        # A list ("look=cheese,cucumber,olive") is a family, by number.
        family = tuple(resolve(w) for w in opts["look"].split(","))
        return _pick(family if len(family) > 1 else family[0], name)
    pieces = []
    label = opts.get("label")
    if label not in (None, "no"):
        pieces.append([w.lower() for w in re.split(r"[\s_\-]+", label) if w])
    # The last piece of the name that means something says what it is
    # ("ME_Juice_glaas" is a glass, "BC_Tools_Bottle_spoon" a spoon).
    pieces.extend(reversed(_chunks(name)))
    for parts in pieces:
        found = _best_in(parts)
        if found and (not colours_only or str(_WORD_TO_LOOK[found]).startswith("#")):
            return _pick(_WORD_TO_LOOK[found], name)
    return ""


def resolve(look):
    """A look word or a literal ('@drawing', '#colour', an emoji) -> the literal."""
    if not look or look == "none":
        return ""
    if look[0] in "@#":
        return look
    return _WORD_TO_LOOK.get(look.lower(), look)  # else an emoji written in the manifest
