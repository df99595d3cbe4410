#!/usr/bin/env bash
# Checks of the headless runner itself: exit statuses and messages, --ack,
# driving the game through a pipe, the command line, the store file and the
# asset folder.
#
#   runner-checks.sh CRADLE CASE
set -u
cradle=$1
case_name=$2

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $case_name: $*"
    for f in "$work"/out "$work"/err; do
        [ -f "$f" ] && { echo "--- $(basename "$f"):"; cat "$f"; }
    done
    exit 1
}

# Runs the game on a script given on stdin of this function; sets $status.
play() {
    cat >"$work/script"
    "$cradle" --headless "$@" --script "$work/script" >"$work/out" 2>"$work/err"
    status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"; }
expect_out() { grep -qxF -- "$1" "$work/out" || fail "stdout lacks the line \"$1\""; }
expect_err() { grep -qF -- "$1" "$work/err" || fail "stderr lacks \"$1\""; }

case_failing_expect() {
    play <<'EOF'
echo before
expect scene Nowhere
echo after
expect global WhichLevel 1
EOF
    expect_status 1
    expect_err "line 2: expect scene Nowhere failed: the scene is MainScreen"
    # The run goes on after a failed check.
    expect_out "after"
}

case_unknown_command() {
    play <<'EOF'
echo before
# a comment

jump 3 4
EOF
    expect_status 2
    expect_err "line 4: unknown command \"jump\""
    # A file is checked before anything runs.
    grep -q before "$work/out" && fail "a line ran although the script has a bad line"
    true
}

case_bad_arguments() {
    for line in "tap 1" "wait -1" "frames 1.5" "drag 1 2 3 4 0" "expect global WhichLevel many" \
        "expect global Nothing 1" "expect global music yes" "key home" "scene now"; do
        play < <(printf 'echo x\n%s\n' "$line")
        expect_status 2
        expect_err "line 2: "
    done
    play < <(printf 'tap 1\n')
    expect_err "usage: tap X Y"
    # What a message quotes reaches the terminal as text, never as an escape.
    play < <(printf 'echo x\n\033]0;owned\007\033[2J 1\n')
    expect_status 2
    expect_err 'unknown command "\x1b]0;owned\x07\x1b[2J"'
    LC_ALL=C grep -q "$(printf '\033')" "$work/err" && fail "stderr holds a terminal escape"
    "$cradle" --size "$(printf '\033[31mred')" >"$work/out" 2>"$work/err"
    LC_ALL=C grep -q "$(printf '\033')" "$work/err" && fail "stderr holds a terminal escape"
    expect_err '(got "\x1b[31mred")'
}

case_ack() {
    play --ack <<'EOF'
scene

expect scene LevelScreen
# comments get no answer
expect global music true
EOF
    expect_status 1
    printf 'scene MainScreen\nok\nfail line 3: expect scene LevelScreen failed: the scene is MainScreen\nok\n' >"$work/want"
    diff "$work/want" "$work/out" >/dev/null || fail "--ack output differs from $(cat "$work/want")"
}

# A program asks, reads the answer up to "ok", then asks again: each line
# must be carried out as soon as it arrives, also across a restart.
case_stdin_pipe() {
    coproc GAME { "$cradle" --headless --ack --script - 2>"$work/err"; }
    ask() {
        printf '%s\n' "$1" >&"${GAME[1]}"
        answer=()
        while IFS= read -r -t 30 reply <&"${GAME[0]}"; do
            [ "$reply" = ok ] && return 0
            case "$reply" in fail*) return 1 ;; esac
            answer+=("$reply")
        done
        fail "no answer to \"$1\""
    }
    ask "scene"
    [ "${answer[*]}" = "scene MainScreen" ] || fail "scene answered \"${answer[*]}\""
    ask "tap 805.67 281"
    ask "wait 1"
    ask "scene"
    [ "${answer[*]}" = "scene LevelScreen" ] || fail "after Play: \"${answer[*]}\""
    ask "restart"
    ask "scene"
    [ "${answer[*]}" = "scene MainScreen" ] || fail "after restart: \"${answer[*]}\""
    ask "expect scene LevelScreen" && fail "a failing check answered ok"
    exec {GAME[1]}>&-
    wait "$GAME_PID"
    status=$?
    expect_status 1
}

case_stdin_lines() {
    printf 'scene\nrestart\n\nscene\necho done' | "$cradle" --headless --script - >"$work/out" 2>"$work/err"
    status=$?
    expect_status 0
    printf 'scene MainScreen\nscene MainScreen\ndone\n' >"$work/want"
    diff "$work/want" "$work/out" >/dev/null || fail "unexpected output"
}

case_command_line() {
    "$cradle" --help >"$work/out" 2>"$work/err"
    status=$?
    expect_status 0
    for option in --headless --script --ack --size --seed --store --assets --level --monkey --ad-stand-ins \
        --version --help; do
        grep -q -- "^  $option" "$work/out" || fail "--help does not describe $option"
    done
    version=$("$cradle" --version) || fail "--version failed"
    grep -qxE 'cradle [0-9]+\.[0-9]+\.[0-9]+' <<<"$version" || fail "--version printed \"$version\""
    [ "$(head -n 1 "$work/out" | cut -d, -f1)" = "$version" ] || fail "--help does not name $version"
    for bad in "--size 100" "--size 0x10" "--seed -1" "--level x" "--frobnicate" "--headless" \
        "--script x" "--headless --script" "--version=2" "--headless --ad-stand-ins --script x"; do
        # shellcheck disable=SC2086  # the options are meant to split
        "$cradle" $bad >"$work/out" 2>"$work/err"
        status=$?
        expect_status 2
        [ -s "$work/err" ] || fail "\"$bad\" gave no message"
    done
    "$cradle" --headless --script "$work/missing.script" >"$work/out" 2>"$work/err"
    status=$?
    expect_status 2
    expect_err "cannot read script"
    # --name=value works as well as --name value.
    play --size=1300x768 < <(printf 'expect global WidthAdjust 0\n')
    expect_status 0
}

# A store written by an earlier run: the flags seeded then are kept, and
# the seeding is not repeated; the two ad settings are rewritten.
case_later_start() {
    printf '{"IsFirstTime": true, "WatchAdLevel3": true, "AdScaleRatio": 2.5, "isAdLoaded": true}' \
        >"$work/store.json"
    play --store "$work/store.json" <<'EOF'
expect store IsFirstTime true
expect store WatchAdLevel3 true
expect store AdScaleRatio 1
expect store isAdLoaded false
store
reward
EOF
    expect_status 0
    grep -q WatchAdLevel1 "$work/out" && fail "a later start seeded WatchAdLevel1 again"
    play --store "$work/store.json" <<'EOF'
expect store WatchAdShowSuccessFully true
expect store WatchAdLevel3 true
EOF
    expect_status 0
}

# A real asset folder goes before the placeholder pack, file by file.
case_asset_folder() {
    pack=$(dirname "$cradle")/assets
    [ -f "$pack/LS_BG.png" ] || fail "no placeholder pack at $pack"
    mkdir "$work/real"
    cp "$pack/LS_BG.png" "$work/real/LS_home.png"
    play --level 0 --assets "$work/real" <<'EOF'
find LS_home.png
find LS_Level1_1.png
EOF
    expect_status 0
    # The replaced picture has the landscape's size; the others are the pack's.
    grep -q '^node LS_home.png .* 2484.00 768.00 ' "$work/out" || fail "LS_home.png not replaced"
    grep -q '^node LS_Level1_1.png .* 2484.00 ' "$work/out" && fail "LS_Level1_1.png replaced too"
    play --assets "$work/nowhere" </dev/null
    expect_status 2
}

case_level_option() {
    play --level 0 <<'EOF'
expect scene LevelScreen
expect global WhichLevel 1
EOF
    expect_status 0
    # From 10 on the router starts over at level 1, as after level 9.
    play --level 10 <<'EOF'
expect scene Mommy_Eating
expect global WhichLevel 1
EOF
    expect_status 0
}

case_screenshot_and_dump() {
    play --size 640x360 <<EOF
screenshot $work/title.png
dump
EOF
    expect_status 0
    [ "$(head -c 8 "$work/title.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "not a PNG"
    # Width and height of the image header: the frame size.
    [ "$(od -An -j16 -N8 -tu1 "$work/title.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 104" ] ||
        fail "the screenshot is not 640 x 360"
    grep -q '^{"class":"Scene",.*"children":\[{"class":"MainScreen",' "$work/out" || fail "dump lacks the title layer"
}

# A screenshot that cannot be written whole is an engine fault (status 2),
# and only a regular file is ever replaced: a pipe or a link to a device
# stays as it was. A file size limit stands in for a full disk.
case_screenshot_failures() {
    mkfifo "$work/pipe.png"
    ln -s /dev/full "$work/device.png"
    local name
    for name in pipe.png device.png full.png; do
        if [ "$name" = full.png ]; then
            (ulimit -f 8 && trap '' XFSZ && play < <(printf 'screenshot %s\n' "$work/$name") && exit "$status")
            status=$?
        else
            play < <(printf 'screenshot %s\n' "$work/$name")
        fi
        expect_status 2
        expect_err "cannot save the screenshot: "
    done
    [ -p "$work/pipe.png" ] || fail "the pipe was replaced"
    [ "$(readlink "$work/device.png")" = /dev/full ] || fail "the link was replaced"
    [ ! -e "$work/full.png" ] || fail "a cut-off screenshot was left"
    [ -z "$(find "$work" -name '*.png.*')" ] || fail "a partial file was left: $(find "$work" -name '*.png.*')"
}

case_foreign_temp_folder() {
    # The restart's own flag, given a folder the runner did not make: the
    # folder and what is in it stay.
    mkdir "$work/mine"
    echo keep >"$work/mine/letter.txt"
    play --temp-folder "$work/mine" <<'EOF'
wait 0.1
EOF
    expect_status 0
    expect_err "is not a folder the runner made"
    [ -f "$work/mine/letter.txt" ] || fail "the runner removed a folder it did not make"
}

case_monkey() {
    for bad in "--headless --monkey 0" "--headless --monkey x" "--monkey 10" "--headless --monkey 10 --script -" \
        "--headless --trace --script -" "--headless --monkey 10 --follow-hints" \
        "--headless --follow-hints --level 2 --script -"; do
        # shellcheck disable=SC2086  # the options are meant to split
        "$cradle" $bad </dev/null >"$work/out" 2>"$work/err"
        status=$?
        expect_status 2
        [ -s "$work/err" ] || fail "\"$bad\" gave no message"
    done
    # A short run says what it saw, leaves no temporary folder, and the
    # same seed plays the same events.
    mkdir "$work/tmp"
    for run in 1 2; do
        TMPDIR="$work/tmp" "$cradle" --headless --monkey 300 --seed 9 --level 2 --trace >"$work/out$run" 2>"$work/err"
        status=$?
        expect_status 0
    done
    cp "$work/out1" "$work/out"
    grep -qx 'monkey finished: 300 events, scenes visited: Dressup.*' "$work/out" || fail "no closing line"
    [ "$(grep -o '^event [0-9]*:' "$work/out" | uniq | wc -l)" -eq 300 ] || fail "not 300 events traced"
    cmp -s "$work/out1" "$work/out2" || fail "the same seed played another run"
    [ -z "$(ls -A "$work/tmp")" ] || fail "a temporary folder was left: $(ls -A "$work/tmp")"
    # Following only the hints ends at Next, or says it did not get there.
    "$cradle" --headless --monkey 3000 --level 2 --follow-hints >"$work/out" 2>"$work/err"
    status=$?
    expect_status 0
    grep -q '^monkey followed the hints to Next in [0-9.]* s of play$' "$work/out" || fail "no line for Next"
    "$cradle" --headless --monkey 5 --level 2 --follow-hints >"$work/out" 2>"$work/err"
    status=$?
    expect_status 1
    grep -q 'the hints did not lead to Next in 5 events' "$work/err" || fail "no line for a run short of Next"
}

# SIGTERM, SIGINT, SIGHUP, SIGQUIT and SIGPIPE end a run at any moment, once
# the drawing device is open too, die of that signal and leave no temporary
# folder behind.
case_stop_signals() {
    # Job control: a background job of a script would otherwise start with
    # SIGINT ignored, and an ignored signal stays ignored.
    set -m
    mkdir "$work/tmp"
    printf 'screenshot %s\necho drawing\nframes 1000000000\n' "$work/shot.png" >"$work/long.script"
    mkfifo "$work/lines"
    local signal moment started pid
    for signal in TERM INT HUP QUIT PIPE; do
        for moment in start drawing stdin monkey; do
            rm -f "$work/out" "$work/err"
            case $moment in
            start | drawing)
                TMPDIR="$work/tmp" "$cradle" --headless --script "$work/long.script" >"$work/out" 2>"$work/err" &
                ;;
            stdin)
                TMPDIR="$work/tmp" "$cradle" --headless --script - <"$work/lines" >"$work/out" 2>"$work/err" &
                # Held open: the game waits for the next line.
                exec {writer}>"$work/lines"
                printf 'screenshot %s\necho drawing\n' "$work/shot.png" >&"$writer"
                ;;
            monkey)
                TMPDIR="$work/tmp" "$cradle" --headless --monkey 1000000000000 >"$work/out" 2>"$work/err" &
                ;;
            esac
            pid=$!
            case $moment in
            start) sleep 0.2 ;;
            monkey) sleep 3 ;;
            *)
                for _ in $(seq 600); do
                    grep -qx drawing "$work/out" 2>/dev/null && break
                    sleep 0.1
                done
                grep -qx drawing "$work/out" || fail "$moment: the screenshot was not reached"
                ;;
            esac
            kill -"$signal" "$pid"
            started=$SECONDS
            while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - started)) -lt 30 ]; do sleep 0.1; done
            if kill -0 "$pid" 2>/dev/null; then
                kill -KILL "$pid"
                fail "SIG$signal at $moment: still running 30 s later"
            fi
            wait "$pid"
            status=$?
            [ "$moment" = stdin ] && exec {writer}>&-
            expect_status $((128 + $(kill -l "$signal")))
            [ -z "$(ls -A "$work/tmp")" ] || fail "SIG$signal at $moment left $(ls -A "$work/tmp")"
        done
    done
}

# A signal at the end of a short run (the game ending, the folder going, the
# process exiting): the run either ends as it would have (status 0, its
# lines) or dies of the signal; never a sanitizer report, a hang, another
# status or a folder left behind.
case_stop_at_exit() {
    set -m
    mkdir "$work/tmp"
    printf 'tap 805.67 281\necho done\n' >"$work/short.script"
    # A third of the runs hand over to a new game on the way (restart).
    printf 'tap 805.67 281\nrestart\necho done\n' >"$work/restart.script"
    local round signal pid started delay script
    local signals=(TERM INT HUP QUIT)
    for round in $(seq 60); do
        signal=${signals[round % 4]}
        script=$work/short.script
        [ $((round % 3)) -eq 0 ] && script=$work/restart.script
        # From the last line on, through the end of the game, the removal of
        # the folder and the exit (0 to 24 ms after the line).
        delay=$(printf '0.%03d' $(( (round * 7) % 25 )))
        rm -f "$work/out"
        TMPDIR="$work/tmp" "$cradle" --headless --script "$script" >"$work/out" 2>"$work/err" &
        pid=$!
        for _ in $(seq 3000); do
            grep -qx done "$work/out" 2>/dev/null && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.002
        done
        sleep "$delay"
        kill -"$signal" "$pid" 2>/dev/null
        started=$SECONDS
        while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - started)) -lt 30 ]; do sleep 0.05; done
        if kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid"
            fail "round $round: SIG$signal after $delay s: still running 30 s later"
        fi
        wait "$pid"
        status=$?
        grep -q 'Sanitizer' "$work/err" && fail "round $round: SIG$signal after $delay s: a sanitizer report"
        if [ "$status" -ne $((128 + $(kill -l "$signal"))) ]; then
            expect_status 0
            expect_out done
        fi
        [ -z "$(ls -A "$work/tmp")" ] || fail "round $round: SIG$signal after $delay s left $(ls -A "$work/tmp")"
    done
}

# A closed output (`| head`) ends the run by SIGPIPE, the temporary folder
# gone; across a restart and from the monkey too.
case_closed_output() {
    mkdir "$work/tmp"
    { for _ in $(seq 3000); do echo "echo a line long enough to fill the pipe quickly, again and again"; done; } \
        >"$work/big.script"
    printf 'echo before\nrestart\n' >"$work/restart.script"
    cat "$work/big.script" >>"$work/restart.script"
    local how statuses
    for how in script restart monkey; do
        case $how in
        script) TMPDIR="$work/tmp" "$cradle" --headless --script "$work/big.script" 2>"$work/err" | head -c 100 >/dev/null ;;
        restart) TMPDIR="$work/tmp" "$cradle" --headless --script "$work/restart.script" 2>"$work/err" | head -c 100 >/dev/null ;;
        monkey) TMPDIR="$work/tmp" "$cradle" --headless --monkey 300 --trace 2>"$work/err" | head -c 100 >/dev/null ;;
        esac
        statuses=("${PIPESTATUS[@]}")
        status=${statuses[0]}
        grep -q 'Sanitizer' "$work/err" && fail "$how: a sanitizer report"
        expect_status $((128 + 13))
        grep -q crashed "$work/err" && fail "$how: a closed output taken for a crash"
        [ -z "$(ls -A "$work/tmp")" ] || fail "$how: left $(ls -A "$work/tmp")"
    done
}

# A file-size limit (ulimit -f) makes the save fail, with one line: the game
# plays on, the old store stays whole, no temporary file or folder is left.
case_file_size_limit() {
    mkdir "$work/tmp"
    local stored
    stored="{\"IsFirstTime\": true, \"pad\": \"$(head -c 3000 /dev/zero | tr '\0' x)\"}"
    printf '%s\n' "$stored" >"$work/store.json"
    printf 'echo playing\nlog\n' >"$work/script"
    (ulimit -f 2 && TMPDIR="$work/tmp" exec "$cradle" --headless --store "$work/store.json" --script "$work/script" \
        >"$work/out" 2>"$work/err")
    status=$?
    expect_status 0
    expect_out playing
    [ "$(grep -c "store $work/store.json not saved" "$work/out")" = 1 ] || fail "no single line for the failed save"
    [ "$(cat "$work/store.json")" = "$stored" ] || fail "the store changed: $(head -c 200 "$work/store.json")"
    [ ! -e "$work/store.json.tmp" ] || fail "the temporary store was left"
    [ -z "$(ls -A "$work/tmp")" ] || fail "left $(ls -A "$work/tmp")"
}

case_random_state() {
    # The shared generator's state is read and put back whole, and a seed
    # starts it afresh: the same seed twice gives the same state.
    play <<'EOF'
random 1234567
random
seed 4
random
wait 0.5
seed 4
random
EOF
    expect_status 0
    expect_out "random 1234567"
    states=$(grep '^random ' "$work/out" | tail -n 2 | uniq | wc -l)
    [ "$states" -eq 1 ] || fail "seed 4 gave two different states"
    play <<'EOF'
random twelve
EOF
    expect_status 2
    expect_err "line 1: STATE (\"twelve\") is not a state as the random query prints it"
}

case_profile() {
    # Each screen's busiest frame, the switch between them, and the memory.
    play --profile <<'EOF'
wait 0.5
tap 805.67 281
wait 1
EOF
    expect_status 0
    expect_err "profile scene MainScreen frames "
    expect_err "profile switch MainScreen -> LevelScreen "
    expect_err "profile scene LevelScreen frames "
    expect_err "profile memory peak "
    expect_err "profile build "
}

"case_${case_name//-/_}"
echo "ok: $case_name"
