#!/bin/bash
# The Windows DLLs' speed under Wine beside the Linux build's: ICCompress and
# ICDecompress of a 1920x1080 24-bit picture per variant, through msvfw32 in
# Wine and through the hosted caller side, in rounds that take turns (Linux,
# 64-bit DLL, 32-bit DLL, and again). Each ratio is the Linux build's time
# over the DLL's (1 is as fast as the Linux build), the median of the
# rounds with the lowest and highest beside it. Without Wine (or its 32-bit
# part) those columns are skipped.
#
#   run-wine-bench.sh BUILD64 BUILD32 HOSTED-BUILD [ROUNDS]
set -u

if [ $# -lt 3 ]; then
  echo "usage: run-wine-bench.sh BUILD64 BUILD32 HOSTED-BUILD [ROUNDS]" >&2
  exit 2
fi
build64=$(realpath "$1")
build32=$(realpath "$2")
hosted=$(realpath "$3")/win32/vavirave_hosted_icm_bench
rounds=${4:-5}
here=$(dirname "$(realpath "$0")")

if ! command -v wine >/dev/null; then
  echo "Wine benchmark skipped: Wine is not installed"
  exit 0
fi
scratch=$(mktemp -d /tmp/vavirave-wine-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
export WINEPREFIX=$scratch/prefix
if ! wineboot -i >"$scratch/wineboot.log" 2>&1; then
  cat "$scratch/wineboot.log"
  exit 1
fi
wineserver -w
"$here/install-wine.sh" "$build64/win32/vavirave.dll" "$build32/win32/vavirave.dll"
arches="64"
[ -x /usr/lib/wine/wine ] && arches="64 32"

# Lines of "round side variant compress-ms decompress-ms".
times=$scratch/times
for round in $(seq "$rounds"); do
  "$hosted" | sed "s/^/$round linux /" >>"$times" || exit 1
  for arch in $arches; do
    build=$build64
    [ "$arch" = 32 ] && build=$build32
    wine "$build/win32/vavirave_wine_bench.exe" | tr -d '\r' | sed "s/^/$round $arch-bit /" >>"$times" || exit 1
  done
done
wineserver -k 2>/dev/null

# Per round, the Linux build's time over each DLL's; then per DLL, variant
# and call the median, lowest and highest of the rounds.
awk '$2 == "linux" { c[$1 " " $3] = $4; d[$1 " " $3] = $5; next }
     { print $2 "/" $3 "/ICCompress", c[$1 " " $3] / $4; print $2 "/" $3 "/ICDecompress", d[$1 " " $3] / $5 }' \
  "$times" | sort -k1,1 -k2,2g >"$scratch/ratios"
echo "Windows DLLs under Wine against the Linux build, 1920x1080 ($rounds rounds; 1 = as fast):"
awk '{ n[$1]++; r[$1, n[$1]] = $2; if (!($1 in seen)) { seen[$1] = 1; order[++keys] = $1 } }
     END { for (k = 1; k <= keys; ++k) { key = order[k]; m = n[key]
             printf "  %-32s x%.2f  (%.2f to %.2f)\n", key, r[key, int((m + 1) / 2)], r[key, 1], r[key, m] } }' \
  "$scratch/ratios"
awk '$2 == "linux" { printf "  Linux build, %s: ICCompress %.2f ms, ICDecompress %.2f ms (round %s)\n", $3, $4, $5, $1 }' \
  "$times" | tail -n 3
