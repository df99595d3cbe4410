#!/usr/bin/env bash
# Installs what the game needs, builds it into build-play/ and starts it: in a
# window when there is a display; otherwise it says so and plays a short
# headless demo (tools/demo.script) through the title screen and the level
# map, printing each scene change.
#
# ./run.sh --package builds the Debian package instead (tools/package.sh).
# ./run.sh --web builds the web version into build-web/ instead and serves it
# on http://127.0.0.1:8000/ (--port N another port, --no-serve only builds).
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh

# The web version has its own packages and build (docs/web.md).
for argument in "$@"; do
  [ "$argument" = --web ] && exec tools/web/run.sh "$@"
done
cradle_ensure_packages

if [ "${1:-}" = "--package" ]; then
  exec tools/package.sh
fi

. tools/jobs.sh
jobs=$cradle_jobs
# Its own folder: build/ holds test.sh's sanitizer build.
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRADLE_SANITIZE=OFF >/dev/null
cmake --build build-play -j "$jobs" --target cradle

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # The demo's taps are placed for its default frame, so it takes no options.
  echo "No display found: playing a headless demo instead (build-play/cradle --help shows both modes)."
  exec ./build-play/cradle --headless --script tools/demo.script
fi
exec ./build-play/cradle "$@"
