#!/bin/sh
# Runs every fuzz target for a bounded time, one after the other, starting
# from its seed corpus in fuzz/corpus/<target>/ (new inputs go to
# <build>/corpus/<target>/, crashes to <build>/artifacts/), and prints a
# table of executions, coverage and the longest input of the corpus. Fails
# when any target finds a crash.
# Usage: fuzz/run-fuzzers.sh <build folder> <seconds per target>
set -u
build=$1
seconds=$2
source=$(dirname "$0")
targets="decompress compress message_sequence avi_reader bmp_reader png_reader ini_document resource_script y4m_reader"
mkdir -p "$build/artifacts"
status=0
printf '%-18s %12s %8s %8s %s\n' target executions edges longest result
for target in $targets; do
  mkdir -p "$build/corpus/$target"
  log="$build/artifacts/$target.log"
  # A program of messages says more the longer it runs: let its inputs grow
  # well past what libFuzzer's slow default would reach in a run.
  case $target in
    message_sequence) lengths="-max_len=1024 -len_control=20" ;;
    *) lengths="" ;;
  esac
  # shellcheck disable=SC2086
  "$build/fuzz/fuzz_$target" $lengths -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$source/corpus/$target" >"$log" 2>&1
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  longest=$(find "$build/corpus/$target" -type f -exec wc -c {} + 2>/dev/null |
    awk '$2 != "total" && $1 > n { n = $1 } END { print n + 0 }')
  if [ "$code" -eq 0 ]; then result=ok; else result="FAILED (see $log)"; status=1; fi
  printf '%-18s %12s %8s %8s %s\n' "$target" "${runs:-?}" "${edges:-?}" "$longest" "$result"
done
exit $status
