#!/usr/bin/env bash
# `cmake --install` lays the game out as a desktop game does, and the
# installed binary plays on its installed pack (not the build folder's).
#   install-check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/cradle share/cradle/assets/MainScreen_Play.png share/cradle/assets/baby.json \
            share/applications/cradle.desktop share/icons/hicolor/256x256/apps/cradle.png; do
  [ -e "$prefix/$file" ] || fail "nothing installed at $file"
done
grep -qx 'Exec=cradle' "$prefix/share/applications/cradle.desktop" || fail "the desktop entry does not start cradle"
grep -qx 'Icon=cradle' "$prefix/share/applications/cradle.desktop" || fail "the desktop entry has no icon"

# Moved away from the build folder, the binary still finds its pack.
mv "$prefix" "$prefix.moved" && prefix="$prefix.moved"
printf 'wait 0.5\nexpect find MainScreen_Play.png\n' >"$prefix/play.script"
err=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$prefix/bin/cradle" --headless --script "$prefix/play.script" 2>&1 >/dev/null) \
  || fail "the installed game failed: $err"
[ -z "$err" ] || fail "the installed game complained: $err"
echo "install-check: installed and played from $prefix"
