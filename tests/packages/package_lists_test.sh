#!/bin/sh
# Every package list of the Makefile, walked through apt's dependency graph
# the way scripts/install-packages.sh installs it, brings no other project's
# video codec library; and a list that would is refused with its name.
# Usage: package_lists_test.sh PROJECT_ROOT
set -u
root="$1"
command -v apt-cache >/dev/null || { echo "SKIP: no apt-cache"; exit 77; }
failed=0
lists="$(grep -oE '^[A-Z0-9_]*PACKAGES' "$root/Makefile" | sort -u)"
[ -n "$lists" ] || { echo "no package lists found in $root/Makefile"; exit 1; }
for list in $lists; do
  packages="$(make -s --no-print-directory -C "$root" "print-$list")"
  mode=""
  grep -qF "install-packages.sh --no-recommends \$($list)" "$root/Makefile" && mode="--no-recommends"
  if ! out="$(sh "$root/scripts/install-packages.sh" --check $mode $packages 2>&1)"; then
    echo "$list ($packages): $out"
    failed=1
  fi
done

# The walk names the package that would bring the library and the chain.
if out="$(sh "$root/scripts/install-packages.sh" --check cmake gstreamer1.0-plugins-bad 2>&1)"; then
  echo "gstreamer1.0-plugins-bad was not refused"
  failed=1
else
  case "$out" in
    *"gstreamer1.0-plugins-bad (through libchromaprint1, libavcodec"*) ;;
    *) echo "refusal does not name the package and its chain: $out"; failed=1 ;;
  esac
  case "$out" in
    *"cmake"*) echo "a clean package was named: $out"; failed=1 ;;
  esac
fi
if sh "$root/scripts/install-packages.sh" --check --no-recommends ffmpeg >/dev/null 2>&1; then
  echo "ffmpeg was not refused"
  failed=1
fi
exit $failed
