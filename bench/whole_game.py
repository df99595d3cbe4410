#!/usr/bin/env python3
"""The whole game headless, timed: for each level its busiest frame on the
CPU (the update plus building the frame's draw batches) and the time of each
level switch, and the peak memory after one, five and ten rounds of the
whole game (title, map, levels 1 to 9 and back to level 1, again and again).

    bench/whole_game.py [--cradle build-release/cradle] [--size 1920x1080] [--repeat 3]

Build the game in Release first (docs/benchmarks.md). The runs are the
whole-game script of tools/whole_game.py played with --profile, which times
every frame and prints what it saw; each must play to its end with every
check passing, so the figures are those of the game really played.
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
import whole_game  # noqa: E402

SCENE = re.compile(r"profile scene (\S+) frames (\d+) busiest ([\d.]+) us \(update ([\d.]+) us, draw ([\d.]+) us\) "
                   r"at frame (\d+)")
SWITCH = re.compile(r"profile switch (\S+) -> (\S+) ([\d.]+) ms")
MEMORY = re.compile(r"profile memory peak (\d+) KB now (\d+) KB")
LEVELS = [scene for _, scene in whole_game.LEVELS]


def play(cradle, size, rounds, work):
    script = os.path.join(work, f"whole-{rounds}.script")
    run = whole_game.Run(size, rounds, cradle).build()
    whole_game.write(whole_game.headless_script(run), script)
    done = subprocess.run([cradle, "--headless", *whole_game.options(size), "--profile", "--script", script],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
    if done.returncode != 0:
        sys.exit(f"bench/whole_game.py: the {rounds}-round run failed:\n{done.stderr}")
    visits, switches, memory = [], [], None
    for line in done.stderr.splitlines():
        if m := SCENE.match(line):
            visits.append((m.group(1), int(m.group(2)), float(m.group(3)), float(m.group(4)), float(m.group(5)),
                           int(m.group(6))))
        elif m := SWITCH.match(line):
            switches.append((m.group(1), m.group(2), float(m.group(3))))
        elif m := MEMORY.match(line):
            memory = (int(m.group(1)), int(m.group(2)))
    return visits, switches, memory


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cradle", default=os.path.join(ROOT, "build-release", "cradle"))
    parser.add_argument("--size", default="1920x1080")
    parser.add_argument("--repeat", type=int, default=3, help="runs of one round whose medians are reported")
    a = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        singles = [play(a.cradle, a.size, 1, work) for _ in range(a.repeat)]
        memory = {rounds: play(a.cradle, a.size, rounds, work) for rounds in (5, 10)}
    memory[1] = singles[0]

    print(f"Whole game on {a.size}, medians of {a.repeat} one-round runs\n")
    print("| Level | Scene | Frames | Busiest frame (update + draw batches) | of which update | draw batches | "
          "at frame | Switch into it |")
    print("|---|---|---|---|---|---|---|---|")
    for n, scene in enumerate(LEVELS, 1):
        rows = sorted((next(v for v in visits if v[0] == scene) for visits, _, _ in singles), key=lambda r: r[2])
        row = rows[len(rows) // 2]  # the run with the median busiest frame
        into = [next(s[2] for s in switches if s[1] == scene) for _, switches, _ in singles]
        print(f"| {n} | {scene} | {row[1]} | {row[2]:.0f} µs | {row[3]:.0f} µs | {row[4]:.0f} µs | {row[5]} | "
              f"{statistics.median(into):.2f} ms |")
    print()
    others = {}
    for _, switches, _ in singles:
        for source, target, ms in switches:
            if target not in LEVELS:
                others.setdefault(f"{source} -> {target}", []).append(ms)
    for name, times in others.items():
        print(f"- switch {name}: median {statistics.median(times):.1f} ms, longest {max(times):.1f} ms")
    print()
    ten_visits, ten_switches, _ = memory[10]
    print("Over ten rounds: busiest frame per level (µs, longest of the ten) and longest switch into it (ms)\n")
    for scene in LEVELS:
        busiest = max(v[2] for v in ten_visits if v[0] == scene)
        switch = max(s[2] for s in ten_switches if s[1] == scene)
        print(f"- {scene}: {busiest:.0f} µs, {switch:.1f} ms")
    print()
    print("| Rounds of the whole game | Peak memory | Held at the end |")
    print("|---|---|---|")
    for rounds in (1, 5, 10):
        peak, now = memory[rounds][2]
        print(f"| {rounds} | {peak / 1024:.1f} MB | {now / 1024:.1f} MB |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
