#!/bin/bash
# Runs the driver DLLs under Wine through the test program: the ICM and
# avifil32 tests, then the dialogs on an Xvfb screen, clicked with xdotool;
# for the 64-bit and the 32-bit build, as the setup program installs them.
# Every test program gets a fresh copy of a prefix made for this run. AVI
# files go both ways between avifil32 and the vavirave tool. The setup
# program is also run on 32-bit Windows (a WINEARCH=win32 prefix), against
# a newer version it must leave alone, and uninstalled, after which the
# codec, its files and its keys must be gone. Without Wine (or without its
# 32-bit part, or Xvfb and xdotool for the dialogs) those tests are
# reported as skipped.
#
#   run-wine-tests.sh BUILD64 BUILD32 HOSTED-BUILD ARTIFACT-FOLDER SETUP
#
# BUILD64 and BUILD32 are the mingw build folders, HOSTED-BUILD the Linux
# one with vavirave_wine_reference (the frames the DLLs must reproduce) and
# the tool built; the dialogs' screenshots go to ARTIFACT-FOLDER; SETUP is
# the setup program (make win32-setup). The last line reads "N passed, N
# failed, N skipped".
set -u

if [ $# -ne 5 ]; then
  echo "usage: run-wine-tests.sh BUILD64 BUILD32 HOSTED-BUILD ARTIFACT-FOLDER SETUP" >&2
  exit 2
fi
build64=$(realpath "$1")
build32=$(realpath "$2")
hosted=$(realpath "$3")
artifacts=$4
setup=$(realpath "$5")
here=$(dirname "$(realpath "$0")")
tool=$hosted/cli/vavirave
variants="Truncated Packed Compressed"

passed=0
failed=0
skipped=0

# One group of tests that cannot run here.
skip() {
  echo "[SKIPPED] $1: $2"
  skipped=$((skipped + 1))
}

# Adds the counts of a test program's closing line; a program that ended
# without one (a crash, a hang) counts as one failure.
count() {
  local line
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    echo "[FAILED] $2: no result (the program crashed or hung)"
    failed=$((failed + 1))
    return
  fi
  passed=$((passed + $(echo "$line" | cut -d' ' -f1)))
  failed=$((failed + $(echo "$line" | cut -d' ' -f3)))
}

# One check of the script's own: label, then the command that must succeed.
check() {
  local label=$1
  shift
  if "$@"; then
    echo "[  OK  ] $label"
    passed=$((passed + 1))
  else
    echo "[FAILED] $label"
    failed=$((failed + 1))
  fi
}

finish() {
  echo "(${SECONDS} s)"
  echo "$passed passed, $failed failed, $skipped skipped"
  [ "$failed" -eq 0 ]
  exit
}

if ! command -v wine >/dev/null; then
  skip "Wine tests" "Wine is not installed (make win32-test installs it)"
  finish
fi

scratch=$(mktemp -d /tmp/vavirave-wine.XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The hosted side: the reference frames, the picture they start from, and
# the tool's own files of that picture (with a Windows folder of their own).
export VAVIRAVE_WINDIR=$scratch/hosted-windows
mkdir -p "$VAVIRAVE_WINDIR" "$scratch/avi"
reference=$scratch/reference.bin
if ! "$hosted/win32/vavirave_wine_reference" "$reference" "$scratch/picture.bmp"; then
  echo "[FAILED] the hosted build's reference frames"
  failed=$((failed + 1))
  finish
fi
have_tool=no
if [ -x "$tool" ]; then
  have_tool=yes
  for name in $variants; do
    lower=$(echo "$name" | tr 'A-Z' 'a-z')
    "$tool" encode "$scratch/picture.bmp" -o "$scratch/tool-$name.avi" --variant "$lower" --quiet --force
    "$tool" decode "$scratch/tool-$name.avi" -o "$scratch/tool-$name.bmp" --frame 0 --quiet --force
  done
fi

export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

# Makes an empty prefix at $1 (WINEARCH as set); false when wineboot fails.
make_prefix() {
  echo "making a Wine prefix..."
  if ! WINEPREFIX=$1 wineboot -i >"$scratch/wineboot.log" 2>&1; then
    cat "$scratch/wineboot.log"
    return 1
  fi
  WINEPREFIX=$1 wineserver -w
}

# A value in the prefix's registry: prefix, view (64 or 32), key, name.
reg_value() {
  WINEPREFIX=$1 wine reg query "$3" /v "$4" "/reg:$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$4 *REG_[A-Z_]* *//p"
}

drivers32='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Drivers32'
drivers_desc='HKLM\Software\Microsoft\Windows NT\CurrentVersion\drivers.desc'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vavirave'
uninstaller='C:\Program Files\vavirave\uninstall.exe'

# The files of a prefix, but for the temporary folders (where the
# uninstaller runs a copy of itself, which Windows deletes at the next boot).
prefix_files() {
  (cd "$1" && find drive_c | grep -v '/Temp/' | sort)
}

# Installs the codec into prefix $1 with the setup program, silently, and
# checks where each DLL went and what the registry views hold: $2 the
# registry views that must name the driver, "64 32" on 64-bit Windows
# (which takes the 64-bit DLL into System32, the 32-bit one into SysWOW64),
# 32 on 32-bit Windows (the 32-bit DLL in System32).
install_with_setup() {
  local prefix=$1 views=$2 view windows=$1/drive_c/windows
  WINEPREFIX=$prefix wine "$setup" /S
  check "setup: /S installs (exit status $?; 0 expected)" [ $? -eq 0 ]
  WINEPREFIX=$prefix wineserver -w
  if [ "$views" = 32 ]; then
    check "setup: System32 holds the 32-bit DLL" cmp -s "$windows/system32/vavirave.dll" "$build32/win32/vavirave.dll"
  else
    check "setup: System32 holds the 64-bit DLL" cmp -s "$windows/system32/vavirave.dll" "$build64/win32/vavirave.dll"
    check "setup: SysWOW64 holds the 32-bit DLL" cmp -s "$windows/syswow64/vavirave.dll" "$build32/win32/vavirave.dll"
  fi
  for view in $views; do
    check "setup: the $view-bit registry view names vavirave.dll as vidc.zyuv" \
      [ "$(reg_value "$prefix" "$view" "$drivers32" vidc.zyuv)" = vavirave.dll ]
    check "setup: the $view-bit registry view describes vavirave.dll" \
      [ "$(reg_value "$prefix" "$view" "$drivers_desc" vavirave.dll)" = "vavirave zyuv Video Codec" ]
  done
  check "setup: the installed programs list has the uninstaller, with /S" \
    [ "$(reg_value "$prefix" "${views%% *}" "$uninstall_key" QuietUninstallString)" = "\"$uninstaller\" /S" ]
  WINEPREFIX=$prefix wineserver -w
}

# Uninstalls the codec from prefix $1 silently, as the installed programs
# list names the uninstaller, and checks that every file the setup program
# installed, and every key, is gone: the prefix's files are those of the
# empty prefix listed in $2.
uninstall_with_setup() {
  local prefix=$1
  WINEPREFIX=$prefix wine "$uninstaller" /S
  check "uninstaller: /S uninstalls (exit status $?; 0 expected)" [ $? -eq 0 ]
  # The uninstaller runs from a copy of itself: wait for that one too.
  WINEPREFIX=$prefix wineserver -w
  prefix_files "$prefix" >"$scratch/files-after"
  check "uninstaller: the prefix holds the files it held before the setup program" \
    diff "$2" "$scratch/files-after"
  check "uninstaller: no key or value names vavirave or zyuv" \
    sh -c '! grep -i -n -e vavirave -e zyuv "$1"/*.reg' - "$prefix"
}

# Debian's 32-bit loader, from wine32:i386; the setup program is a 32-bit
# program too.
have32=yes
[ -x /usr/lib/wine/wine ] || have32=no

# The prefixes the test programs start from, made once and copied for each
# program: the codec installed by the setup program (used by most tests),
# by the Wine script, and by the .inf as Windows' right-click Install does it.
bare=$scratch/bare
if ! make_prefix "$bare"; then
  echo "[FAILED] wineboot"
  failed=$((failed + 1))
  finish
fi
prefix_files "$bare" >"$scratch/bare-files"
script_template=$scratch/script-template
cp -a "$bare" "$script_template"
WINEPREFIX=$script_template "$here/install-wine.sh" "$build64/win32/vavirave.dll" "$build32/win32/vavirave.dll"
template=$script_template
removed=
if [ "$have32" = yes ]; then
  # A newer version installed: the setup program changes nothing.
  newer=$scratch/newer
  cp -a "$bare" "$newer"
  WINEPREFIX=$newer wine reg add "$uninstall_key" /v DisplayVersion /t REG_SZ /d 9999.0.0 /f /reg:64 >/dev/null
  WINEPREFIX=$newer wine "$setup" /S
  check "setup: refuses to install over a newer version (exit status $?; 3 expected)" [ $? -eq 3 ]
  WINEPREFIX=$newer wineserver -w
  check "setup: over a newer version, installs no DLL" [ -z "$(find "$newer/drive_c" -iname vavirave.dll)" ]
  rm -rf "$newer"
  template=$scratch/template
  cp -a "$bare" "$template"
  install_with_setup "$template" "64 32"
  # What the setup program's uninstaller leaves: no codec.
  removed=$scratch/removed
  cp -a "$template" "$removed"
  uninstall_with_setup "$removed" "$scratch/bare-files"
else
  skip "setup program" "wine32 is not installed (the setup program is a 32-bit program); the tests use install-wine.sh"
fi
inf_template=$scratch/inf-template
cp -a "$bare" "$inf_template"
mkdir -p "$inf_template/drive_c/package"
cp "$here/vavirave.inf" "$inf_template/drive_c/package/"
cp "$build64/win32/vavirave.dll" "$inf_template/drive_c/package/vavirave64.dll"
cp "$build32/win32/vavirave.dll" "$inf_template/drive_c/package/vavirave32.dll"
# The 64-bit rundll32, as Windows' Install runs it: Debian's wine is the
# 32-bit loader, for which system32 is syswow64.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINEPREFIX=$inf_template "$wine64" rundll32 \
  setupapi.dll,InstallHinfSection DefaultInstall 128 'C:\package\vavirave.inf'
WINEPREFIX=$inf_template wineserver -w
rm -rf "$bare"

runs=0
# Makes a fresh prefix for the next test program at $prefix, from the
# template named by $from.
from=$template
fresh_prefix() {
  runs=$((runs + 1))
  prefix=$scratch/prefix-$runs
  cp -a "$from" "$prefix"
  mkdir -p "$prefix/drive_c/work"
  cp "$reference" "$prefix/drive_c/work/reference.bin"
  [ "$have_tool" = yes ] && cp "$scratch"/tool-*.avi "$prefix/drive_c/work/"
}

# Runs one test program in a fresh prefix: label, then the arguments. With
# $plain set to 1 the DLL runs its plain routines instead of the vector twins.
plain=
run_program() {
  local label=$1
  shift
  fresh_prefix
  echo "--- $label"
  WINEPREFIX=$prefix VAVIRAVE_PLAIN=$plain timeout 300 wine "$@" 2>&1 | tr -d '\r' | tee "$scratch/output"
  count "$scratch/output" "$label"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  # What avifil32 wrote, for the tool to read.
  for written in "$prefix"/drive_c/work/avifil32-*.avi; do
    [ -f "$written" ] && mv "$written" "$scratch/avi/$arch-$(basename "$written")"
  done
  rm -rf "$prefix"
}

# The tool decodes each file that avifil32 wrote as it decodes its own file
# of the same picture in the same variant.
tool_reads_avifil32_files() {
  local name wine_file
  for name in $variants; do
    wine_file=$scratch/avi/$arch-avifil32-$name.avi
    "$tool" decode "$wine_file" -o "$scratch/decoded.bmp" --frame 0 --quiet --force 2>"$scratch/tool.err"
    if cmp -s "$scratch/decoded.bmp" "$scratch/tool-$name.bmp"; then
      echo "[  OK  ] $arch-bit: the tool decodes avifil32's $name file as its own"
      passed=$((passed + 1))
    else
      echo "[FAILED] $arch-bit: the tool decodes avifil32's $name file otherwise than its own"
      sed 's/^/    /' "$scratch/tool.err"
      failed=$((failed + 1))
    fi
    rm -f "$scratch/decoded.bmp"
  done
}

# Clicks the positions that the test program lists in FILE ("x y" a line),
# once the file appears.
click_when_listed() {
  local file=$1 waited=0
  while [ ! -f "$file" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -gt 150 ] && return 1
  done
  while read -r x y; do
    xdotool mousemove --sync "$x" "$y" click 1
    sleep 0.3
  done <"$file"
}

# The dialog tests of one build: the program on a Wine desktop of its own
# (dialogs return at once there, with no window manager), the clicks from
# here, the screenshots kept.
run_dialogs() {
  local label=$1 exe=$2 arch=$3
  fresh_prefix
  echo "--- $label"
  # A server started without a display keeps a display-less desktop for a
  # while: none may be running when the dialogs start.
  WINEPREFIX=$prefix wineserver -w
  WINEPREFIX=$prefix DISPLAY=$display timeout 300 \
    wine explorer /desktop=vavirave,800x600 "$exe" dialogs 'C:\work' >"$scratch/output" 2>&1 &
  local program=$!
  for name in configure about playback; do
    DISPLAY=$display click_when_listed "$prefix/drive_c/work/$name.click"
  done
  wait "$program"
  WINEPREFIX=$prefix wineserver -w
  tr -d '\r' <"$scratch/output" | grep -E '^\[|^    |passed' | tee "$scratch/results"
  count "$scratch/results" "$label"
  if tr -d '\r' <"$prefix/drive_c/windows/system.ini" | grep -qx 'Compression=1'; then
    passed=$((passed + 1))
  else
    echo "[FAILED] $label: system.ini in the prefix does not hold Compression=1"
    failed=$((failed + 1))
  fi
  mkdir -p "$artifacts"
  for shot in "$prefix"/drive_c/work/*.bmp; do
    [ -f "$shot" ] && cp "$shot" "$artifacts/$arch-$(basename "$shot")"
  done
  rm -rf "$prefix"
}

for arch in 64 32; do
  if [ "$arch" = 32 ] && [ "$have32" = no ]; then
    skip "32-bit Wine tests" "wine32 is not installed"
    continue
  fi
  build=$build64
  [ "$arch" = 32 ] && build=$build32
  exe=$build/win32/vavirave_wine_test.exe
  # Every frame both ways: the vector twins (where the processor has AVX2)
  # and the plain routines give the hosted build's bytes.
  run_program "$arch-bit: ICM" "$exe" codec 'C:\work\reference.bin'
  plain=1
  run_program "$arch-bit: ICM, plain routines (VAVIRAVE_PLAIN=1)" "$exe" codec 'C:\work\reference.bin'
  plain=
  for variant in 0 1 2; do
    run_program "$arch-bit: avifil32, variant $variant" "$exe" avifile 'C:\work\reference.bin' 'C:\work' "$variant"
  done
  from=$script_template
  run_program "$arch-bit: ICM, installed by install-wine.sh" "$exe" codec 'C:\work\reference.bin'
  from=$inf_template
  run_program "$arch-bit: ICM, installed by the .inf" "$exe" codec 'C:\work\reference.bin'
  if [ -n "$removed" ]; then
    from=$removed
    run_program "$arch-bit: no codec after the setup program's uninstaller" "$exe" removed
  fi
  from=$template
  if [ "$have_tool" = yes ]; then
    run_program "$arch-bit: avifil32 reads the tool's files" "$exe" avifile-read 'C:\work\reference.bin' 'C:\work'
    tool_reads_avifil32_files
  else
    skip "$arch-bit: AVI files between avifil32 and the tool" "the tool is not built in $hosted"
  fi
done

# 32-bit Windows, in a prefix of its own: the setup program puts the 32-bit
# DLL into System32, the tests use it, the uninstaller takes it away.
if [ "$have32" = yes ]; then
  bare32=$scratch/bare32
  if WINEARCH=win32 make_prefix "$bare32"; then
    prefix_files "$bare32" >"$scratch/bare32-files"
    arch=32
    exe=$build32/win32/vavirave_wine_test.exe
    template32=$scratch/template32
    cp -a "$bare32" "$template32"
    rm -rf "$bare32"
    install_with_setup "$template32" 32
    from=$template32
    run_program "32-bit Windows: ICM, installed by the setup program" "$exe" codec 'C:\work\reference.bin'
    uninstall_with_setup "$template32" "$scratch/bare32-files"
    run_program "32-bit Windows: no codec after the uninstaller" "$exe" removed
    from=$template
    rm -rf "$template32"
  else
    echo "[FAILED] wineboot of a 32-bit prefix"
    failed=$((failed + 1))
  fi
fi

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  skip "dialog tests" "Xvfb or xdotool is not installed"
  finish
fi
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
display=:$(cat "$scratch/display")
for arch in 64 32; do
  [ "$arch" = 32 ] && [ "$have32" = no ] && continue
  build=$build64
  [ "$arch" = 32 ] && build=$build32
  run_dialogs "$arch-bit: dialogs" "$build/win32/vavirave_wine_test.exe" "$arch"
done
finish
