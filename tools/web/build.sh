#!/usr/bin/env bash
# Builds the web page into FOLDER/site (docs/web.md), FOLDER being build-web
# unless given; with --tests also installs the browser tests' playwright-core
# (pinned by tests/web/package-lock.json) into FOLDER/web-tests.
#
#   tools/web/build.sh [--tests] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/../.."
tests=0
folder=build-web
for argument in "$@"; do
  case $argument in
    --tests) tests=1 ;;
    *) folder=$argument ;;
  esac
done

. tools/jobs.sh
jobs=$cradle_jobs
werror=OFF
[ -n "${CI:-}" ] && werror=ON
# emcc's JavaScript tools find Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$folder" -DCRADLE_WERROR="$werror" >/dev/null
cmake --build "$folder" -j "$jobs"

if [ "$tests" -eq 1 ]; then
  mkdir -p "$folder/web-tests"
  cp tests/web/package.json tests/web/package-lock.json "$folder/web-tests/"
  (cd "$folder/web-tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
