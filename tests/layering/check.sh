#!/usr/bin/env bash
# Builds the layering probes of tests/layering/layering.cmake in BUILD: the
# game source must build, and each probe that includes what the game may not
# must fail on that very include. Then no source below SOURCE/game includes
# by a relative path, the one way around the include root.
#
#   check.sh BUILD SOURCE
set -uo pipefail
build=$1
source=$2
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
if relative=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\.?/' "$source/game"); then
  echo "layering: game sources include by a relative path (engine/..., game/... from the root instead):" >&2
  echo "$relative" >&2
  status=1
fi
exit $status
