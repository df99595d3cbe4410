#!/usr/bin/env bash
# Installs what the game needs, builds it into build/ and starts it: in a
# window when there is a display; otherwise it says so and plays a short
# headless demo (tools/demo.script) through the title screen and the level
# map, printing each scene change.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
cradle_ensure_packages

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target cradle

# build/ may hold test.sh's sanitizer build; a window session ends with
# memory the desktop's own libraries (D-Bus) keep, which is not ours to report.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The demo's taps are placed for its default frame, so it takes no options.
  echo "No display found: playing a headless demo instead (build/cradle --help shows both modes)."
  exec ./build/cradle --headless --script tools/demo.script
fi
exec ./build/cradle "$@"
