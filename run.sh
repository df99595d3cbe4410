#!/usr/bin/env bash
# Installs what the game needs, builds it into build/ and starts it: in a
# window when there is a display, otherwise headless (and says so).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
cradle_ensure_packages

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target cradle

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running headless."
  exec ./build/cradle --headless "$@"
fi
exec ./build/cradle "$@"
