#!/usr/bin/env python3
"""The whole game headless, timed and measured: for each level its busiest
frame on the CPU (the update plus building the frame's draw batches), the
openings of its popups and the time of each level switch, and the peak and
held memory after 1, 5, 10 and 20 rounds of the whole game (title, map,
levels 1 to 9 and back to level 1, again and again).

    bench/whole_game_profile.py [--cradle build-release/cradle] [--size 1920x1080] [--repeat 3]

Build the game in Release first (docs/benchmarks.md); the build type the
game reports is printed, with a warning unless it is Release. The runs are
the whole-game script of tools/whole_game_script.py played with --profile,
which times every frame and prints what it saw; each must play to its end
with every check passing, so the figures are those of the game really
played. The script is streamed on standard input, which the game reads a
line at a time, so the memory figures are the game's own, not those of a
script of 20 rounds held in memory.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import whole_game_script as whole_game  # noqa: E402

SCENE = re.compile(r"profile scene (\S+) frames (\d+) busiest ([\d.]+) us \(update ([\d.]+) us, draw ([\d.]+) us\) "
                   r"at frame (\d+)")
SWITCH = re.compile(r"profile switch (\S+) -> (\S+) ([\d.]+) ms")
MEMORY = re.compile(r"profile memory peak (\d+) KB now (\d+) KB")
OPENING = re.compile(r"profile opening (\S+) (\S+) ([\d.]+) ms at frame (\d+)")
BUILD = re.compile(r"profile build (.+)")
ROUNDS = (1, 5, 10, 20)
LEVELS = [scene for _, scene in whole_game.LEVELS]


def warn_unless_release(builds):
    """Warns on stderr unless every run said it was a Release build."""
    if builds != {"Release"}:
        print(f"warning: not a Release build ({', '.join(sorted(builds))}); these figures say little of the game's",
              file=sys.stderr)


def play(cradle, size, rounds, work):
    script = os.path.join(work, f"whole-{rounds}.script")
    run = whole_game.Run(size, rounds, cradle).build()
    whole_game.write(whole_game.headless_script(run), script)
    with open(script) as lines:
        done = subprocess.run([cradle, "--headless", *whole_game.options(size), "--profile", "--script", "-"],
                              stdin=lines, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
    if done.returncode != 0:
        sys.exit(f"bench/whole_game_profile.py: the {rounds}-round run failed:\n{done.stderr}")
    visits, switches, openings, memory, build = [], [], [], None, "unknown"
    for line in done.stderr.splitlines():
        if m := SCENE.match(line):
            visits.append((m.group(1), int(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5)),
                           int(m.group(6))))
        elif m := SWITCH.match(line):
            switches.append((m.group(1), m.group(2), float(m.group(3))))
        elif m := OPENING.match(line):
            openings.append((m.group(1), m.group(2), float(m.group(3))))
        elif m := MEMORY.match(line):
            memory = (int(m.group(1)), int(m.group(2)))
        elif m := BUILD.match(line):
            build = m.group(1)
    return visits, switches, openings, memory, build


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cradle", default=os.path.join(ROOT, "build-release", "cradle"))
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--repeat", type=int, default=3, help="runs of one round whose medians are reported")
    a = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        singles = [play(a.cradle, a.size, 1, work) for _ in range(a.repeat)]
        memory = {rounds: play(a.cradle, a.size, rounds, work) for rounds in ROUNDS[1:]}
    memory[1] = singles[0]
    builds = {run[4] for run in singles + list(memory.values())}

    print(f"Whole game on {a.size}, medians of {a.repeat} one-round runs; build: {', '.join(sorted(builds))}\n")
    print("| Level | Scene | Frames | Busiest frame (update + draw batches) | of which update | draw batches | "
          "at frame | Switch into it |")
    print("|---|---|---|---|---|---|---|---|")
    for n, scene in enumerate(LEVELS, 1):
        rows = sorted((next(v for v in visits if v[0] == scene) for visits, *_ in singles), key=lambda r: r[2])
        row = rows[len(rows) // 2]  # the run with the median busiest frame
        into = [next(s[2] for s in switches if s[1] == scene) for _, switches, *_ in singles]
        print(f"| {n} | {scene} | {row[1]} | {row[2]:.0f} µs | {row[3]:.0f} µs | {row[4]:.0f} µs | {row[5]} | "
              f"{statistics.median(into):.2f} ms |")
    print()
    others = {}
    for _, switches, *_ in singles:
        for source, target, ms in switches:
            if target not in LEVELS:
                others.setdefault(f"{source} -> {target}", []).append(ms)
    for name, times in others.items():
        print(f"- switch {name}: median {statistics.median(times):.1f} ms, longest {max(times):.1f} ms")
    print()
    print("Popups' openings (ms, each run's in order):\n")
    popups = {}
    for _, _, openings, *_ in singles:
        for scene, popup, ms in openings:
            popups.setdefault(f"{scene} {popup}", []).append(ms)
    for name, times in popups.items():
        print(f"- {name}: " + ", ".join(f"{ms:.2f}" for ms in times))
    print()
    twenty_visits, twenty_switches, twenty_openings, _, _ = memory[ROUNDS[-1]]
    print(f"Over {ROUNDS[-1]} rounds: busiest frame per level (µs, longest of all rounds), longest switch into it "
          "(ms); each popup's first opening in the first round and its longest after that (ms)\n")
    for scene in LEVELS:
        busiest = max(v[2] for v in twenty_visits if v[0] == scene)
        switch = max(s[2] for s in twenty_switches if s[1] == scene)
        print(f"- {scene}: {busiest:.0f} µs, {switch:.1f} ms")
        names = dict.fromkeys(o[1] for o in twenty_openings if o[0] == scene)
        for popup in names:
            times = [o[2] for o in twenty_openings if o[0] == scene and o[1] == popup]
            print(f"  - {popup}: first {times[0]:.2f} ms, then at most {max(times[1:], default=0):.2f} ms")
    print()
    print("| Rounds of the whole game | Peak memory | Held at the end |")
    print("|---|---|---|")
    for rounds in ROUNDS:
        peak, now = memory[rounds][3]
        print(f"| {rounds} | {peak / 1024:.1f} MB | {now / 1024:.1f} MB |")
    warn_unless_release(builds)
    return 0


if __name__ == "__main__":
    sys.exit(main())
