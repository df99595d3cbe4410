#!/usr/bin/env bash
# Replays every fuzzer's corpus, then fuzzes each target for a while.
#   fuzz/run.sh BUILD_FOLDER [SECONDS_PER_TARGET [TARGET...]]
# BUILD_FOLDER holds a CRADLE_FUZZ build (fuzz/CMakeLists.txt). New inputs
# go to BUILD_FOLDER/fuzz-corpus/TARGET, never into the repository's corpus;
# a crash leaves its input in BUILD_FOLDER/fuzz-crashes/TARGET and fails the
# run. docs/fuzzing.md says how to run longer and what to do with a crash.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: fuzz/run.sh BUILD_FOLDER [SECONDS_PER_TARGET [TARGET...]]}
seconds=${2:-10}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(particles skeleton skeleton_large store image script options)

# Leaks are checked too; a slow input (a hang) counts as a crash.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for name in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$name"
  seeds="$here/corpus/$name"
  work="$build/fuzz-corpus/$name"
  crashes="$build/fuzz-crashes/$name"
  mkdir -p "$work" "$crashes"
  log="$build/fuzz-$name.log"
  dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")

  # Each seed once, by name, so that a regression names its file.
  if ! "$fuzzer" -timeout=10 "$seeds"/* >"$log" 2>&1; then
    echo "fuzz: $name fails on its own corpus:" >&2
    grep -E 'Running|ERROR|runtime error|SUMMARY' "$log" | tail -5 >&2
    status=1
    continue
  fi
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -artifact_prefix="$crashes/" -print_final_stats=1 "${dict[@]}" "$work" "$seeds" >"$log" 2>&1; then
    echo "fuzz: $name crashed; the input is in $crashes:" >&2
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | tail -5 >&2
    status=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  seeded=$(find "$seeds" -type f | wc -l)
  found=$(find "$work" -type f | wc -l)
  echo "fuzz: $name: $runs runs in ${seconds}s ($speed/s), corpus $seeded seeds + $found found, no crash"
done
exit $status
