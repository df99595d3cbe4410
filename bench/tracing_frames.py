#!/usr/bin/env python3
"""Level 8's playroom and its number tracing, timed frame by frame: in a
window (the desktop host with --profile, on whatever display DISPLAY names,
else a virtual one from xvfb-run) and headless (the runner's --profile), the
same session in each:

    bench/tracing_frames.py [--cradle build-release/cradle] [--cpus 2,3] [--repeat 3]

The session opens level 8 with the three play areas unlocked, stays three
seconds in the playroom, opens the tracing and colours each of its three
numbers (pen, brush, pen; several colours; strokes of a second each), taps
Done, and ends with three seconds in the playroom again. On 1920x1080 only:
the touches are the level 8 script's positions on that screen.

In the window the clock is real, as for a player: a frame's period is the
time from its start to the next one's (the frame rate), its busy time ends
when it has been presented. An opening is the first half second after the
popup on top changes (the tracing's stage growing in). Headless, a frame's
time is the main thread's CPU time, and an opening is the frame that builds
the stage. --cpus runs the game on those cores only (taskset), with llvmpipe
drawing on as many threads, as on a 2-core machine.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from whole_game_profile import BUILD, OPENING, SCENE, warn_unless_release  # noqa: E402
WIDTH, HEIGHT = 1920, 1080
# The visible area of a 1920x1080 screen, in design units.
VISIBLE_W, VISIBLE_H = 1300 * (WIDTH / HEIGHT) / (1300 / 768), 768

DOWN_STROKE = "628.33 478.40 628.33 190.40"
ACROSS_STROKE = "587.83 334.40 803.83 334.40"
DONE = "993.38 505.96"
# A store of a game started before (no first-start defaults) with the
# playroom's three areas unlocked.
UNLOCKED = {"IsFirstTime": True, **{f"WatchAdLevel{n}": True for n in (1, 2, 3)}}


def strokes():
    # A second of colouring each, down and across the number.
    return [f"drag {DOWN_STROKE} 60", f"drag {ACROSS_STROKE} 60", f"drag {DOWN_STROKE} 60"]


def session():
    """The session as headless script lines, in visible-area units."""
    lines = ["expect scene BabyPlaying", "wait 3",
             # Area 3, unlocked: its tracing opens 1.5 s later; its touches
             # wait 2 s more.
             "tap 1185.67 265.00", "wait 4.5"]
    lines += [*strokes(), "tap 1026.13 275.90", "wait 0.3", *strokes(), f"tap {DONE}", "wait 4.5", "expect global babyPlayingItem STAGE"]
    lines += ["tap 370.93 343.40", "wait 0.6", "tap 936.13 293.90", "wait 0.3", *strokes(),
              "tap 936.13 203.90", "wait 0.3", *strokes(), f"tap {DONE}", "wait 4.5", "expect global babyPlayingItem STAGE"]
    lines += ["tap 370.93 433.40", "wait 0.6", "tap 936.13 383.90", "wait 0.3", *strokes(),
              "tap 936.13 473.90", "wait 0.3", *strokes(), f"tap {DONE}", "wait 0.2", "expect global babyPlayingItem 4",
              "wait 4.3"]
    # Each Done has moved on to the next stage.
    stage = iter(("2", "3"))
    return [line.replace("STAGE", next(stage)) if "STAGE" in line else line for line in lines]


def pixel(x, y):
    return f"{float(x) * WIDTH / VISIBLE_W:.0f} {HEIGHT - float(y) * HEIGHT / VISIBLE_H:.0f}"


def window_script(lines):
    out = []
    for line in lines:
        w = line.split()
        if w[0] == "wait":
            out.append(line)
        elif w[0] == "tap":
            out.append(f"click {pixel(w[1], w[2])}")
        elif w[0] == "drag":
            out.append(f"drag {pixel(w[1], w[2])} {pixel(w[3], w[4])} {w[5]}")
        elif w[0] == "expect" and w[1] == "global":
            out.append(f"expect-global {w[2]} {w[3]}")
    return out + ["quit"]


def run(command, env, what):
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"bench/tracing_frames.py: the {what} run failed (exit status {done.returncode}):\n{done.stderr}")
    return done.stderr


def build_type(err):
    m = BUILD.search(err)
    return m.group(1) if m else "unknown"


WINDOW_OPENING = re.compile(r"profile window opening (\S+) first ([\d.]+) ms, worst of (\d+) frames ([\d.]+) ms "
                            r"\(busy ([\d.]+) ms\)")
WINDOW_STEADY = re.compile(r"profile window steady (\S+) frames (\d+) period median ([\d.]+) p99 ([\d.]+) worst "
                           r"([\d.]+) ms, busy median ([\d.]+) p99 ([\d.]+) worst ([\d.]+) ms, cpu median ([\d.]+) p99 "
                           r"([\d.]+) worst ([\d.]+) ms")


def window_run(a, work, lines, taskset):
    script = os.path.join(work, "session.window")
    with open(script, "w") as f:
        f.write("\n".join(window_script(lines)) + "\n")
    store = os.path.join(work, "store.json")
    with open(store, "w") as f:
        json.dump(UNLOCKED, f)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=os.path.join(work, "data"))
    env.pop("SDL_VIDEODRIVER", None)
    command = [*taskset, a.cradle, "--window-test", script, "--size", f"{WIDTH}x{HEIGHT}", "--level", "8",
               "--store", store, "--profile"]
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            sys.exit("bench/tracing_frames.py: no DISPLAY and no xvfb-run (Debian package xvfb)")
        command = ["xvfb-run", "-a", "-s", f"-screen 0 {WIDTH}x{HEIGHT}x24", *command]
    err = run(command, env, "window")
    openings = [(m.group(1), float(m.group(2)), float(m.group(4)), float(m.group(5)))
                for m in WINDOW_OPENING.finditer(err)]
    steady = {m.group(1): [float(m.group(i)) for i in range(3, 12)] for m in WINDOW_STEADY.finditer(err)}
    return build_type(err), openings, steady


def headless_run(a, work, lines, taskset):
    script = os.path.join(work, "session.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    store = os.path.join(work, "store-headless.json")
    with open(store, "w") as f:
        json.dump(UNLOCKED, f)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    err = run([*taskset, a.cradle, "--headless", "--size", f"{WIDTH}x{HEIGHT}", "--level", "8", "--store", store,
               "--profile", "--script", script], env, "headless")
    openings = [float(m.group(3)) for m in OPENING.finditer(err) if m.group(2) == "V1Tracing"]
    busiest = max(float(m.group(3)) for m in SCENE.finditer(err) if m.group(1) == "BabyPlaying")
    return build_type(err), openings, busiest


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cradle", default=os.path.join(ROOT, "build-release", "cradle"))
    parser.add_argument("--cpus", help="cores to run on, as taskset -c takes them (2,3)")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each kind; each is reported")
    a = parser.parse_args()
    taskset = []
    if a.cpus:
        taskset = ["taskset", "-c", a.cpus]
        os.environ["LP_NUM_THREADS"] = str(len(a.cpus.split(",")))
    lines = session()
    types = set()
    with tempfile.TemporaryDirectory() as work:
        for n in range(1, a.repeat + 1):
            build, openings, steady = window_run(a, work, lines, taskset)
            types.add(build)
            print(f"Window run {n} (1920x1080{', cores ' + a.cpus if a.cpus else ''}, load {os.getloadavg()[0]:.0f}): "
                  "frame period median / p99 / worst, busy time median / worst, CPU time of all threads "
                  "median / worst, in ms")
            for shown in ("BabyPlaying", "BabyPlaying/V1Tracing"):
                if shown in steady:
                    p50, p99, worst, b50, _, bworst, c50, _, cworst = steady[shown]
                    print(f"- {shown} steady: {p50:.1f} / {p99:.1f} / {worst:.1f} (busy {b50:.1f} / {bworst:.1f}, "
                          f"CPU {c50:.1f} / {cworst:.1f})")
            if "BabyPlaying" in steady and "BabyPlaying/V1Tracing" in steady:
                ratio = steady["BabyPlaying/V1Tracing"][0] / steady["BabyPlaying"][0]
                cpu = steady["BabyPlaying/V1Tracing"][6] / steady["BabyPlaying"][6]
                print(f"- tracing median / playroom median: {ratio:.2f} (target at most 1.10); CPU time: {cpu:.2f}")
            stages = [o for o in openings if o[0] == "BabyPlaying/V1Tracing"]
            print("- tracing openings, worst frame of each (busy): " +
                  ", ".join(f"{worst:.1f} ({busy:.1f})" for _, _, worst, busy in stages) + " (target at most 33)")
        for n in range(1, a.repeat + 1):
            build, openings, busiest = headless_run(a, work, lines, taskset)
            types.add(build)
            print(f"Headless run {n}: tracing openings " + ", ".join(f"{ms:.2f}" for ms in openings) +
                  f" ms (target after the first: under 2 ms); busiest other frame {busiest:.0f} µs "
                  "(target under 500 µs)")
    print(f"\nBuild: {', '.join(sorted(types))}")
    warn_unless_release(types)
    return 0


if __name__ == "__main__":
    sys.exit(main())
