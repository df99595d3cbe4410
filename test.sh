#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into build/ and the web version into build-web/,
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. tools/deps.sh
cradle_ensure_packages
cradle_ensure_web_packages

. tools/jobs.sh
jobs=$cradle_jobs
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRADLE_SANITIZE=ON -DCRADLE_WERROR="$werror" \
  -DCRADLE_WEB_BUILD="$PWD/build-web"
cmake --build build -j "$jobs"

# The web version (docs/web.md) in build-web/, with the browser tests'
# playwright-core; ctest opens its page in chromium (label "web").
tools/web/build.sh --tests build-web

# The readers of outside input under libFuzzer (docs/fuzzing.md): clang, in a
# build folder of its own; every corpus replayed, every target fuzzed briefly.
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCRADLE_FUZZ=ON -DCRADLE_TESTS=OFF -DCRADLE_BENCH=OFF -DCRADLE_ANDROID_JNI=OFF
cmake --build build-fuzz -j "$jobs" --target fuzzers
fuzz/run.sh build-fuzz "${CRADLE_FUZZ_SECONDS:-10}"

# What other threads reach (the store written from the host's thread, tasks
# posted to the director, the desktop host's reward reported from a thread of
# its own) under ThreadSanitizer, in build-tsan/.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRADLE_TSAN=ON -DCRADLE_BENCH=OFF -DCRADLE_ANDROID_JNI=OFF
cmake --build build-tsan -j "$jobs" --target engine_tests game_tests
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}halt_on_error=1"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build-tsan/engine_tests --gtest_filter='KeyValueStoreTest.*:DirectorTest.*'
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build-tsan/game_tests --gtest_filter='DesktopHostTest.*'

# The Debian package from a Release build of the game alone (build-package/,
# docs/packaging.md), checked with lintian and appstreamcli and played unpacked.
tools/package.sh
tests/tools/package-check.sh build-package/cradle_*.deb

# No display is needed: drawing runs on Mesa's software OpenGL offscreen.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# AddressSanitizer's record of dynamic thread-local storage goes stale once
# Mesa's driver has been loaded and the drawing device closed; LeakSanitizer
# then crashes at exit walking it, in whichever test process the memory
# layout (even the length of its path) puts it. Without the record the leak
# check still scans every thread's stack and static storage.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
if ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600; then
  exit 0
fi

# LeakSanitizer's own thread walker now and then crashes at exit beside
# Mesa's drawing threads, after every check has passed. Only the tests that
# open the GL device (label "gl") get one more run, and each retry is said;
# any other failure stands.
failed=build/Testing/Temporary/LastTestsFailed.log
gl_tests=$(ctest --test-dir build -N -L '^gl$' | sed -n 's/^ *Test *#[0-9]*: //p')
retry=()
while IFS=: read -r _ name; do
  if grep -qxF "$name" <<<"$gl_tests"; then
    retry+=("$name")
  else
    echo "test.sh: $name failed" >&2
    exit 1
  fi
done <"$failed"
for name in "${retry[@]}"; do
  echo "test.sh: retrying $name once (it opens the GL device)"
  regex="^$(printf '%s' "$name" | sed 's/[][\\.*^$+?()|]/\\&/g')\$"
  ctest --test-dir build --output-on-failure --timeout 600 -R "$regex"
done
