#!/usr/bin/env bash
# The Debian package (tools/package.sh): lintian finds no error in it, its
# AppStream metadata validates, it holds the files of a Debian game and
# depends on the libraries the game links; unpacked (not installed), the game
# plays its title screen headless on the pack it finds from where it stands.
#   package-check.sh PACKAGE.deb
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors in $deb"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/games/cradle usr/share/games/cradle/MainScreen_Play.png usr/share/games/cradle/baby.json \
            usr/share/applications/cradle.desktop usr/share/icons/hicolor/256x256/apps/cradle.png \
            usr/share/metainfo/com.cradle.game.metainfo.xml usr/share/man/man6/cradle.6.gz \
            usr/share/doc/cradle/copyright usr/share/doc/cradle/changelog.gz \
            usr/share/doc/cradle/desktop.md usr/share/doc/cradle/automation.md usr/share/doc/cradle/recording.md \
            usr/share/doc/cradle/monkey.md; do
  [ -e "$root/$file" ] || fail "the package holds no $file"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/com.cradle.game.metainfo.xml" >"$work/appstream" 2>&1 \
  || fail "the AppStream metadata does not validate: $(cat "$work/appstream")"
zcat "$root/usr/share/man/man6/cradle.6.gz" | grep -qF 'ad\-stand\-ins' || fail "the manual page lacks the options"
# Whole as help2man makes it: each way to start on one line, every option a
# paragraph of its own (none run into another's text), the guides where the
# package puts them.
man=$(zcat "$root/usr/share/man/man6/cradle.6.gz" | sed 's/\\f[BIR]//g')
grep -qF 'cradle \-\-headless \-\-script FILE [\-\-ack]' <<<"$man" || fail "the manual page breaks the usage lines"
[ "$(grep -c '^\\-\\-follow\\-hints$' <<<"$man")" = 1 ] || fail "the manual page runs --follow-hints into its text"
grep -q '^\.TP' <<<"$man" || fail "the manual page has no option list"
grep -qF '/usr/share/doc/cradle' <<<"$man" || fail "the manual page does not say where the guides are"
if grep -qF 'docs/' <<<"$man"; then fail "the manual page names docs/ files the package does not hold"; fi

# The libraries it links, as dpkg-shlibdeps found them.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for library in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/games/cradle" --version)" = "cradle $version" ] || fail "cradle --version does not say $version"
[ "$(basename "$deb")" = "cradle_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ] || fail "misnamed: $deb"

# The title screen and its Play button, which leads to the level map.
cat >"$work/title.script" <<'SCRIPT'
wait 0.5
expect scene MainScreen
expect find MainScreen_Play.png
tap 805.67 281
wait 1
expect scene LevelScreen
SCRIPT
err=$(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$root/usr/games/cradle" --headless --script "$work/title.script" 2>&1 >/dev/null) \
  || fail "the unpacked game failed: $err"
[ -z "$err" ] || fail "the unpacked game complained: $err"

# Without its pack, the unpacked game names the place the packaged game looks.
mv "$root/usr/share/games/cradle" "$work/pack"
err=$(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
        "$root/usr/games/cradle" --headless --script "$work/title.script" 2>&1 >/dev/null) || true
grep -qF "$root/usr/share/games/cradle" <<<"$err" || fail "without its pack the game does not say where it looked: $err"
mv "$work/pack" "$root/usr/share/games/cradle"
echo "package-check: $(basename "$deb") passes lintian and appstreamcli, and its game plays unpacked"
