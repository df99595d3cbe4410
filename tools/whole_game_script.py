#!/usr/bin/env python3
"""The whole game in one run, made from the level play scripts.

The level scripts (tests/e2e/levelN-play*.script) are the one source of how
each level is played; this tool strings them together into one run of the
game as a child plays it: the title screen's Play, the level map, level 1's
picture, every level to its pulsing Next, each loading screen with its
interstitial, and after level 9 back to level 1.

    whole_game_script.py script --size WxH --cradle BINARY [--rounds N] [-o FILE]   the headless script
    whole_game_script.py play --size WxH --cradle BINARY                  writes it and plays it (the e2e test)
    whole_game_script.py window --size WxH --cradle BINARY [-o FILE]      the same run as a window test
    whole_game_script.py play-window --size WxH --cradle BINARY [-o DIR]  plays that in a window, screenshots in DIR
    whole_game_script.py options --size WxH                               the options the headless run needs

The game binary tells the tool where the shared random generator stands at
the start of each level script's own run (docs/automation.md, "The
whole game").

Between two levels the tool writes the loading screen itself, frame by
frame: the level stays 60 frames after Next, the loading screen lives 360,
and the next level starts in the frame after, which is where a level's own
script starts when it is played with --level. The host calls at each
loading screen and the store at the start and at the end are checked.

The window test (host/desktop/WindowTest.h) is the same run with the same
frames on a fixed 1/60 s clock and the ad stand-ins shown: touches become
mouse events in window pixels, each interstitial and rewarded video is
closed with its close control as a player would, and the last frame of every level is saved as a
screenshot.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
E2E = os.path.join(ROOT, "tests", "e2e")

# Level, the class of its scene.
LEVELS = [
    (1, "Mommy_Eating"),
    (2, "Dressup"),
    (3, "SpaView"),
    (4, "MommyCleaning"),
    (5, "Mommy_Born"),
    (6, "BabyCare"),
    (7, "Baby_Eating"),
    (8, "BabyPlaying"),
    (9, "BabySleeping"),
]


# What start-up writes on the first start.
STORE_AT_START = [
    "AdScaleRatio 1",
    "IsFirstTime true",
] + sorted(f"WatchAdLevel{n} false" for n in range(1, 11)) + [
    "isAdLoaded false",
]
# The only keys a level writes, as they stand after it: the playroom's three
# areas are opened with a watched video each, and the reward flag it is told
# by is consumed each time, with the offer's area it was waiting for.
STORE_WRITTEN_BY_LEVELS = {
    "WatchAdLevel1": "true",
    "WatchAdLevel2": "true",
    "WatchAdLevel3": "true",
    "WatchAdShowSuccessFully": "false",
    "WatchAdOfferArea": "0",
}

# Frames between the up of Next and the loading screen (the panel's 1.0 s
# delay), and the loading screen's life (its 6.0 s bar).
NEXT_FRAMES = 60
LOADING_FRAMES = 360
# The window run shows every 8th frame (7.5 a second of game time): Mesa's
# software renderer would take far longer to draw every one.
DRAW_EVERY = 8
# The desktop host's rewarded video (5 s) on the window test's fixed clock,
# with a few frames to spare for the reward's report from its own thread.
REWARDED_VIDEO_FRAMES = 310


def parse_size(text):
    m = re.fullmatch(r"(\d+)x(\d+)", text)
    if not m:
        raise SystemExit(f"whole_game_script.py: --size wants WxH, not {text!r}")
    return int(m.group(1)), int(m.group(2))


def visible_area(width, height):
    """The visible area in design units and WidthAdjust, as start-up fits it."""
    d = 1300 / 768
    s = width / height
    w, h = 1300.0, 768.0
    narrower = False
    if s > d:
        w = 1300 * s / d
    elif s < d:
        h = 768 * d / s
        narrower = True
    adjust = max(0.0, (w - 1300) * 0.5)
    if narrower or h > 768:
        return 1300.0, 1300 * height / width, 0.0
    return w, 768.0, adjust


def script_options(path):
    options = []
    with open(path) as f:
        for line in f:
            if line.startswith("# options:"):
                options += line[len("# options:"):].split()
    return options


def script_seed(path):
    return option_value(script_options(path), "--seed") or "1"


def option_value(options, name):
    if name in options:
        i = options.index(name)
        return options[i + 1] if i + 1 < len(options) else None
    return None


def level_script(level, size):
    """The script that plays `level` to its Next on a frame of `size`: the
    level's end-to-end script where it has one (a level whose play script
    stops short of the end), else its play script."""
    for name in (f"level{level}-end-{size}", f"level{level}-play-{size}"):
        path = os.path.join(E2E, name + ".script")
        if os.path.exists(path):
            return path
    plain = os.path.join(E2E, f"level{level}-play.script")
    if os.path.exists(plain) and (option_value(script_options(plain), "--size") or "1920x1080") == size:
        return plain
    raise SystemExit(f"whole_game_script.py: no play script of level {level} for {size} "
                     f"(tests/e2e/level{level}-play-{size}.script)")


def level_body(level, path):
    """The level's own lines, from its start up to and including the tap on Next."""
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f]
    loading = next((i for i, line in enumerate(lines) if line.strip() == "expect scene Loading_Screen"), None)
    if loading is None:
        raise SystemExit(f"whole_game_script.py: {path} never reaches the loading screen")
    tap = max((i for i in range(loading) if lines[i].split()[:1] == ["tap"]), default=None)
    if tap is None:
        raise SystemExit(f"whole_game_script.py: {path} has no tap on Next before the loading screen")
    body = [line for line in lines[:tap] if not line.startswith("# options:")]
    return body, lines[tap]


_states = {}


def start_state(cradle, path):
    """The shared generator's state at the first line of a level script's own
    run (its options: the level, the size, the seed)."""
    if path not in _states:
        if not cradle:
            raise SystemExit("whole_game_script.py: the generator states need the game: --cradle BINARY")
        done = subprocess.run([cradle, "--headless", *script_options(path), "--script", "-"], input="random\n",
                              capture_output=True, text=True)
        words = done.stdout.split()
        if done.returncode != 0 or len(words) != 2 or words[0] != "random":
            raise SystemExit(f"whole_game_script.py: cannot learn the generator's state for {path}: {done.stderr}")
        _states[path] = words[1]
    return _states[path]


def frames_of(line):
    """Frames a headless script line takes (automation guide, "Time and input")."""
    w = line.split()
    if not w or w[0].startswith("#"):
        return 0
    verb = w[0]
    if verb == "wait":
        return round(float(w[1]) * 60)
    if verb == "frames":
        return int(w[1])
    if verb in ("down", "move", "up", "cancel"):
        return 1
    if verb in ("tap", "key"):
        return 2
    if verb == "drag":
        return (int(w[5]) if len(w) > 5 else 20) + 2
    if verb == "rub":
        return int(w[3]) if len(w) > 3 else 300
    return 0


def state_after(cradle, path, count):
    """The generator's state after the first `count` lines of a level
    script, played in that script's own run."""
    with open(path) as f:
        lines = [line.rstrip("\n") for line in f][:count]
    done = subprocess.run([cradle, "--headless", *script_options(path), "--script", "-"],
                          input="\n".join(lines + ["echo state", "random"]) + "\n", capture_output=True, text=True)
    words = done.stdout.split()
    if len(words) < 2 or words[-2] != "random":
        raise SystemExit(f"whole_game_script.py: cannot learn the generator's state in {path}: {done.stderr}")
    return words[-1]


def unlocked_playroom(body, path, cradle):
    """The playroom's play once its areas are unlocked for good (every round
    after the first): a tap on an area opens its mini-game at once, in place
    of the offer, the watched video and the reward. The mini-game opens in
    the frame it opens in the first round, with the generator where it stood
    there, so the rest of the script plays on unchanged."""
    with open(path) as f:
        whole = [line.rstrip("\n") for line in f]
    offset = whole.index(body[0]) if body else 0
    out, i = [], 0
    rewards = [k for k, line in enumerate(body) if line.strip() == "reward"]
    for r in rewards:
        taps = [k for k in range(i, r) if body[k].split()[:1] == ["tap"]]
        if len(taps) < 2:
            raise SystemExit(f"whole_game_script.py: {path}: no area tap and watch tap before the reward at line {r}")
        area, end = taps[-2], next(k for k in range(r + 1, len(body)) if body[k].split()[:1] == ["wait"])
        out += [line for line in body[i:area] if line.strip() != "expect find VideoPopupLock.png"]
        before = sum(frames_of(line) for line in body[area:r])
        x, y = body[area].split()[1:3]
        # Offered, the area opens when the poll sees the reward, in the first
        # of the two frames after it, and its 1.5 s start running a frame later;
        # unlocked, they run from the frame of the press.
        out += [f"frames {before + 1}", f"down {x} {y}",
                f"random {state_after(cradle, path, offset + end)}", f"up {x} {y}",
                f"frames {frames_of(body[end]) - 1}"]
        i = end + 1
    return out + body[i:]


class Run:
    """The whole run as lines of the headless script, with the places where
    the window test does something of its own marked."""

    def __init__(self, size, rounds, cradle):
        self.size = size
        self.cradle = cradle
        self.width, self.height = parse_size(size)
        self.rounds = rounds
        self.lines = []

    def add(self, *lines):
        self.lines.extend(lines)

    def mark(self, what, *args):
        # Read by the window test's translation; a comment to the runner.
        self.lines.append("#@ " + " ".join([what, *map(str, args)]))

    def host_calls(self, marker, calls):
        self.add(f"echo {marker}", "host", f"#> {marker}")
        self.add(*(f"#| host {c}" for c in calls))
        self.add(f"echo {marker}: no more", f"#| {marker}: no more")

    def seed_for(self, level):
        # A level draws from the shared generator as it is built (level 1 its
        # juice, the playroom the pace of its areas), in the frame before it
        # runs: seeded there as its own script's run is seeded at start-up, it
        # is built as in that run.
        self.add(f"seed {script_seed(level_script(level, self.size))}")

    def begin(self, marker):
        # A level's first check may want the very next line printed.
        self.add(f"echo {marker}: begins", f"#> {marker}: begins")

    def store(self, marker, expected):
        self.add(f"echo {marker}", "store", f"#> {marker}")
        self.add(*(f"#| {line}" for line in expected))
        self.add(f"echo {marker}: no more", f"#| {marker}: no more")

    def build(self):
        w, _, adjust = visible_area(self.width, self.height)
        self.add(f"# The whole game on a {self.size} frame, made by tools/whole_game_script.py from the level",
                 "# play scripts: do not edit, run the tool.",
                 "expect scene MainScreen")
        self.store("store at start", STORE_AT_START)
        # The title's Play button has finished growing in after 0.5 s.
        play_x = 773 + adjust
        self.add("wait 0.5", "echo title", "find MainScreen_Play.png", "#> title",
                 f"#| node MainScreen_Play.png {play_x:.2f} 281.00 * 255 1 -1",
                 "host", f"tap {play_x:.2f} 281", "wait 0.5", "expect scene LevelScreen")
        self.host_calls("level map", ["bannerAdTop", "rectangleBannerHide"])
        # The first visit pans the map back to level 1 in 2.6 s.
        self.add("wait 3.0", "echo map", "find LS_Level1_1.png", "#> map",
                 "#| node LS_Level1_1.png 13?.?? 15?.?? * 255 1 -1", "tap 133 154")
        self.mark("close-ad")
        # Level 1 is built 0.1 s after the tap and runs from the frame after.
        self.add("frames 4")
        self.seed_for(1)
        self.add("frames 1", "expect scene LevelScreen", "frames 1", "expect scene Mommy_Eating",
                 "expect global WhichLevel 1")
        self.host_calls("level 1 from the map", ["interstitialAd", "rectangleBannerHide", "bannerAdTop"])
        self.add("log", "sounds")
        self.begin("level 1 from the map")

        for round_number in range(1, self.rounds + 1):
            for level, scene in LEVELS:
                last = round_number == self.rounds and level == 9
                self.play_level(level, scene, round_number, last)

        at_end = dict(line.split(" ", 1) for line in STORE_AT_START)
        at_end.update(STORE_WRITTEN_BY_LEVELS)
        self.store("store at the end", [f"{k} {v}" for k, v in sorted(at_end.items())])
        return self

    def play_level(self, level, scene, round_number, last):
        path = level_script(level, self.size)
        body, tap = level_body(level, path)
        if level == 8 and round_number > 1:
            body = unlocked_playroom(body, path, self.cradle)
        following = LEVELS[level % 9]
        self.add("", f"# ===== Level {level}, {scene}, round {round_number} " + "=" * 30)
        # What the level draws from the shared generator (a puzzle's order, a
        # piece's turn) then comes out as in its own script's run.
        self.add(f"random {start_state(self.cradle, path)}")
        if level == 8:
            self.mark("frame-by-frame", "on")
        self.add(*body)
        self.mark("frame-by-frame", "off")
        # The host calls of the level itself are not this run's business.
        self.add("host")
        self.add(tap)
        # Half a second after Next, before the loading screen's own ads come up.
        self.add("frames 30")
        self.mark("screenshot", f"level{level}")
        self.add(f"frames {NEXT_FRAMES - 31}", f"expect scene {scene}", "frames 1", "expect scene Loading_Screen")
        self.host_calls(f"loading after level {level}", ["hideBanner", "showRectangleBanner 4"])
        self.add(f"frames {LOADING_FRAMES - 2}", "expect scene Loading_Screen")
        if not last:
            self.seed_for(following[0])
        self.add("frames 1", "expect scene Loading_Screen")
        self.mark("close-ad")
        self.add("frames 1", f"expect scene {following[1]}", f"expect global WhichLevel {following[0]}")
        self.host_calls(f"level {following[0]} after level {level}",
                        ["interstitialAd", "rectangleBannerHide", "bannerAdTop"])
        # The loading screen counts on to 10 after level 9; the router starts again at 1.
        self.add("log", f"#> log WhichLevel=={level + 1}", "sounds")
        self.begin(f"level {following[0]} after level {level}")


def headless_script(run):
    return [line for line in run.lines if not line.startswith("#@ ")]


# Where the window run puts the generator back where the headless run had
# it: before each touch that begins (and key), after each reward, and in the
# playroom before every frame.
STATE_BEFORE = ("down", "tap", "drag", "key")


def frame_by_frame(lines):
    """The lines, with those of a marked stretch split into commands of one
    frame each (a tap into its down and up, a drag into its moves, a wait
    into frames), which play the same; each as (line, in the stretch)."""
    out, inside = [], False
    for line in lines:
        w = line.split()
        if w[:2] == ["#@", "frame-by-frame"]:
            inside = w[2] == "on"
            continue
        verb = w[0] if w else ""
        if not inside or verb.startswith("#") or frames_of(line) == 0:
            out.append((line, inside))
        elif verb in ("wait", "frames"):
            out += [("frames 1", True)] * frames_of(line)
        elif verb == "tap":
            out += [(f"down {w[1]} {w[2]}", True), (f"up {w[1]} {w[2]}", True)]
        elif verb == "drag":
            x1, y1, x2, y2 = map(float, w[1:5])
            steps = int(w[5]) if len(w) > 5 else 20
            out.append((f"down {w[1]} {w[2]}", True))
            for i in range(1, steps + 1):
                t = i / steps
                out.append((f"move {x1 + (x2 - x1) * t:.6f} {y1 + (y2 - y1) * t:.6f}", True))
            out.append((f"up {w[3]} {w[4]}", True))
        elif verb == "rub":
            count = int(w[3]) if len(w) > 3 else 300
            radius = float(w[4]) if len(w) > 4 else 8
            out += [(f"move {float(w[1]) + (-radius if i % 2 == 0 else radius):.6f} {w[2]}", True)
                    for i in range(count)]
        else:
            out.append((line, inside))
    return out


def wants_state(line, inside):
    verb = line.split()[:1]
    return bool(verb) and (verb[0] in STATE_BEFORE or (inside and frames_of(line) > 0))


def headless_states(run):
    """The generator's state of the headless run at each of those places."""
    lines, wanted = [], 0
    for line, inside in frame_by_frame(run.lines):
        if line.startswith("#@ "):
            continue
        if wants_state(line, inside):
            lines.append("random")
            wanted += 1
        lines.append(line)
        if line.strip() == "reward":
            lines.append("random")
            wanted += 1
    done = subprocess.run([run.cradle, "--headless", *options(run.size), "--script", "-"],
                          input="\n".join(lines) + "\n", capture_output=True, text=True)
    states = [line.split()[1] for line in done.stdout.splitlines() if line.startswith("random ")]
    if done.returncode != 0 or len(states) != wanted:
        raise SystemExit(f"whole_game_script.py: the headless run fails, so the window run cannot follow it: {done.stderr}")
    return states


class WindowScript:
    """The headless run as a window test: the same frames, mouse events in
    window pixels, checks of the scene and the globals only (find and hint
    are the headless run's)."""

    def __init__(self, run):
        self.run = run
        self.visible_w, self.visible_h, _ = visible_area(run.width, run.height)
        self.out = ["# The whole game in a window, made by tools/whole_game_script.py: do not edit.",
                    f"clock fixed {DRAW_EVERY}"]
        self.shots = []
        # Frames a window command took that the headless run spends later.
        self.owed = 0
        self.states = headless_states(run)

    def pixel(self, x, y):
        px = float(x) * self.run.width / self.visible_w
        py = self.run.height - float(y) * self.run.height / self.visible_h
        return f"{px:.0f} {py:.0f}"

    def frames(self, count):
        taken = min(self.owed, count)
        self.owed -= taken
        count -= taken
        if count > 0:
            self.out.append(f"frames {count}")

    def translate(self):
        for line, inside in frame_by_frame(self.run.lines):
            words = line.split()
            if not words:
                continue
            if words[0] == "#@":
                self.marked(words[1:])
                continue
            if words[0].startswith("#"):
                continue
            if wants_state(line, inside):
                # The ads' pauses cost the window run frames of the particles'
                # draws from the generator; the touch (and in the playroom,
                # whose puzzles shuffle as they open, every frame) finds it as
                # the headless run had it.
                self.out.append(f"random {self.states.pop(0)}")
            self.command(words)
        return self.out

    def marked(self, words):
        if words[0] == "close-ad":
            # Where the interstitial shows, the game is paused until it is closed.
            self.out.append("close-ad")
        elif words[0] == "screenshot":
            self.shots.append(words[1])
            # The screenshot is the next drawn frame: one of the frames that follow.
            self.out.append(f"screenshot {words[1]}.png")
            self.owed += 1

    def command(self, w):
        verb = w[0]
        if verb == "wait":
            self.frames(round(float(w[1]) * 60))
        elif verb == "frames":
            self.frames(int(w[1]))
        elif verb in ("down", "move", "up"):
            self.out.append(f"{verb} {self.pixel(w[1], w[2])}")
        elif verb == "tap":
            self.out.append(f"click {self.pixel(w[1], w[2])}")
        elif verb == "drag":
            steps = int(w[5]) if len(w) > 5 else 20
            x1, y1, x2, y2 = map(float, w[1:5])
            self.out.append(f"down {self.pixel(x1, y1)}")
            for i in range(1, steps + 1):
                t = i / steps
                self.out.append(f"move {self.pixel(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)}")
            self.out.append(f"up {self.pixel(x2, y2)}")
        elif verb == "rub":
            count = int(w[3]) if len(w) > 3 else 300
            radius = float(w[4]) if len(w) > 4 else 8
            for i in range(count):
                side = -radius if i % 2 == 0 else radius
                self.out.append(f"move {self.pixel(float(w[1]) + side, w[2])}")
        elif verb == "key" and w[1:] == ["back"]:
            self.out.append("key escape")
        elif verb == "expect" and w[1] == "scene":
            self.out.append(f"expect-scene {w[2]}")
        elif verb == "expect" and w[1] == "global":
            self.out.append(f"expect-global {w[2]} {w[3]}")
        elif verb == "random":
            self.out.append(" ".join(w))
        elif verb == "seed":
            self.out.append(" ".join(w))
        elif verb == "reward":
            # The rewarded video plays its 5 s with the game paused beneath,
            # reports the reward, and is closed. The frame that closes it is
            # the one the headless run polls the reward in, and the one after
            # follows: the two frames after the headless reward. The game lost
            # the frames of the watch tap to the pause, and with them the
            # particles' draws from the generator, which is put where the
            # headless run had it, so a mini-game shuffles its pieces alike.
            self.frames(REWARDED_VIDEO_FRAMES)
            self.out.append(f"random {self.states.pop(0)}")
            self.out.append("close-ad")
            self.owed += 2
        elif verb in ("pause", "resume", "restart"):
            raise SystemExit(f"whole_game_script.py: the window run has no {verb}")
        # Queries, echo and the other checks belong to the headless run.


def options(size):
    return ["--size", size]


def play_window(run, shots):
    """Plays the window test in a fresh data folder and checks that every
    level's last frame was saved, each a picture of its own."""
    window = WindowScript(run)
    lines = window.translate()
    with tempfile.TemporaryDirectory() as work:
        shots = shots or work
        os.makedirs(shots, exist_ok=True)
        script = os.path.join(work, "whole-game.window")
        write([line if not line.startswith("screenshot ") else f"screenshot {os.path.join(shots, line.split()[1])}"
               for line in lines], script)
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"), SDL_VIDEODRIVER="offscreen",
                   SDL_AUDIODRIVER="dummy")
        done = subprocess.run([run.cradle, "--window-test", script, "--ad-stand-ins", "--size", run.size,
                               "--store", os.path.join(work, "store.json")], env=env, capture_output=True, text=True)
        if done.returncode != 0:
            print(done.stderr, file=sys.stderr)
            print(f"FAIL: the window run ended with exit status {done.returncode}", file=sys.stderr)
            return 1
        seen = {}
        for shot in window.shots:
            path = os.path.join(shots, shot + ".png")
            if not os.path.exists(path):
                print(f"FAIL: no screenshot {path}", file=sys.stderr)
                return 1
            with open(path, "rb") as f:
                picture = f.read()
            if picture in seen:
                print(f"FAIL: {shot} shows the same picture as {seen[picture]}", file=sys.stderr)
                return 1
            seen[picture] = shot
        print(f"ok: the whole game in a {run.size} window, {len(window.shots)} screenshots in {shots}")
    return 0


def write(lines, path):
    text = "\n".join(lines) + "\n"
    if path in (None, "-"):
        sys.stdout.write(text)
    else:
        with open(path, "w") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["script", "window", "options", "play", "play-window"])
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("-o", "--output")
    parser.add_argument("--cradle", help="the game binary: it tells the generator's state where each level starts")
    a = parser.parse_args()
    if a.mode == "options":
        print(" ".join(options(a.size)))
        return 0
    run = Run(a.size, a.rounds, a.cradle).build()
    if a.mode == "script":
        write(headless_script(run), a.output)
    elif a.mode == "window":
        write(WindowScript(run).translate(), a.output)
    elif a.mode == "play-window":
        return play_window(run, a.output)
    else:
        with tempfile.TemporaryDirectory() as work:
            script = os.path.join(work, f"whole-game-{a.size}.script")
            write(headless_script(run), script)
            checker = os.path.join(E2E, "check-output.sh")
            return subprocess.call(["sh", checker, a.cradle, script, *options(a.size)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
