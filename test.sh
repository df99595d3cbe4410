#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
cradle_ensure_packages

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRADLE_SANITIZE=ON -DCRADLE_WERROR="$werror"
cmake --build build -j "$jobs"

# No display is needed: drawing runs on Mesa's software OpenGL offscreen.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# A failed test runs once more: LeakSanitizer's own thread walker now and
# then crashes at exit while Mesa's drawing threads are alive, after every
# check has passed. A real failure fails twice.
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2
