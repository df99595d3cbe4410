#!/usr/bin/env bash
# Builds the layering probes of tests/layering/layering.cmake in BUILD: the
# game source must build, and each probe that includes what the game may not
# must fail on that very include.
set -uo pipefail
build=$1
status=0
build_probe() { cmake --build "$build" --target "layering_$1" 2>&1; }

if ! out=$(build_probe game_source); then
  echo "layering: a game source that includes only engine/ and game/ does not build:" >&2
  echo "$out" >&2
  exit 1
fi
while read -r probe pattern; do
  if out=$(build_probe "$probe"); then
    echo "layering: $probe.cpp builds as game code; it must not" >&2
    status=1
  elif ! grep -qE "$pattern" <<<"$out"; then
    echo "layering: $probe.cpp failed, but not on its include ($pattern):" >&2
    echo "$out" >&2
    status=1
  else
    echo "layering: $probe.cpp is refused: $(grep -m1 -E "$pattern" <<<"$out")"
  fi
done <<'PROBES'
includes_host host/automation/HeadlessRunner\.h: No such file
includes_sdl the game reaches the platform only through the engine and the host bridge, not <SDL2/SDL\.h>
includes_sdl_plain (SDL\.h: No such file|not <SDL\.h>)
PROBES
exit $status
