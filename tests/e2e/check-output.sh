#!/bin/sh
# Plays an e2e script headless and checks what it printed.
#
#   check-output.sh CRADLE SCRIPT [OPTION...]
#
# The run must end with exit status 0. In the script, a comment line
#   #> PATTERN   must match a line printed after the line the previous
#                pattern matched (any lines may come between);
#   #| PATTERN   must match the very next printed line.
# PATTERN is a shell pattern matched against the whole line: * and ? are
# wildcards, everything else stands for itself.
set -u
cradle=$1
script=$2
shift 2

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

"$cradle" --headless "$@" --script "$script" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: $script ended with exit status $status"
    cat "$work/err"
    exit 1
fi

grep -n '^#[>|] ' "$script" >"$work/patterns"
printed=$(wc -l <"$work/out")
at=0  # the output line the last pattern matched
while IFS= read -r entry; do
    where=${entry%%:*}
    rest=${entry#*:}
    kind=$(printf '%s' "$rest" | cut -c2)
    pattern=$(printf '%s' "$rest" | cut -c4-)
    found=0
    n=$at
    while [ "$n" -lt "$printed" ]; do
        n=$((n + 1))
        line=$(sed -n "${n}p" "$work/out")
        # shellcheck disable=SC2254  # the pattern is meant to glob
        case "$line" in
        $pattern) found=1; break ;;
        esac
        [ "$kind" = "|" ] && break
    done
    if [ "$found" -ne 1 ]; then
        if [ "$kind" = "|" ]; then
            echo "FAIL: $script line $where: the line after output line $at is not \"$pattern\""
        else
            echo "FAIL: $script line $where: no line matching \"$pattern\" after output line $at"
        fi
        echo "--- output:"
        cat -n "$work/out"
        exit 1
    fi
    at=$n
done <"$work/patterns"
echo "ok: $script ($printed lines checked)"
