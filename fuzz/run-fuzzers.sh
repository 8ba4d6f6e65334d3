#!/bin/sh
# Runs every fuzz target for a bounded time, one after the other, starting
# from its seed corpus in fuzz/corpus/<target>/ (new inputs go to
# <build>/corpus/<target>/, crashes to <build>/artifacts/), and prints a
# table of executions and coverage. Fails when any target finds a crash.
# Usage: fuzz/run-fuzzers.sh <build folder> <seconds per target>
set -u
build=$1
seconds=$2
source=$(dirname "$0")
targets="decompress compress message_sequence avi_reader bmp_reader png_reader ini_document resource_script y4m_reader"
mkdir -p "$build/artifacts"
status=0
printf '%-18s %12s %8s %s\n' target executions edges result
for target in $targets; do
  mkdir -p "$build/corpus/$target"
  log="$build/artifacts/$target.log"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" \
    "$build/corpus/$target" "$source/corpus/$target" >"$log" 2>&1
  code=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  if [ "$code" -eq 0 ]; then result=ok; else result="FAILED (see $log)"; status=1; fi
  printf '%-18s %12s %8s %s\n' "$target" "${runs:-?}" "${edges:-?}" "$result"
done
exit $status
