#!/bin/sh
# Installs vavirave.dll into a Wine prefix as the video compressor of the
# FourCC zyuv ("vidc.zyuv" in Drivers32), or removes it again. Run --help
# for how.
set -eu

me=$(basename "$0")
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  cat <<USAGE
Usage: $me [--remove] [64-BIT-DLL [32-BIT-DLL]]
       $me --help

Installs the vavirave zyuv video codec into the Wine prefix \$WINEPREFIX
(default ~/.wine; make one with wineboot first), so that Video for Windows
programs under Wine (msvfw32, avifil32) read and write zyuv AVI files.

A 64-bit prefix takes the 64-bit DLL into system32 and the 32-bit one into
syswow64; a 32-bit prefix (WINEARCH=win32) takes the 32-bit DLL into
system32. Both registry views get the entry vidc.zyuv = vavirave.dll under
HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32.

The DLLs are vavirave64.dll and vavirave32.dll beside this script, unless
named on the command line. Nothing is installed when one that the prefix
needs is missing.

  --remove   take the driver out of the prefix again
  --help     show this text

Exit status: 0 done, 1 no prefix or a DLL missing, 2 bad usage.
USAGE
}

remove=no
case "${1:-}" in
  --help|-h) usage; exit 0 ;;
  --remove) remove=yes; shift ;;
  -*) echo "$me: unknown option $1 ('$me --help' tells how)" >&2; exit 2 ;;
esac
if [ $# -gt 2 ]; then
  echo "$me: too many operands ('$me --help' tells how)" >&2
  exit 2
fi
dll64=${1:-$here/vavirave64.dll}
dll32=${2:-$here/vavirave32.dll}

prefix=${WINEPREFIX:-$HOME/.wine}
windows="$prefix/drive_c/windows"
if [ ! -d "$windows/system32" ]; then
  echo "$me: no Wine prefix at $prefix (run wineboot first)" >&2
  exit 1
fi

# The DLLs this prefix takes, checked before anything changes: both in a
# 64-bit prefix, the 32-bit one in a 32-bit prefix.
need() {
  if [ "$remove" = no ] && [ ! -f "$1" ]; then
    echo "$me: $1: no such file; the DLLs must be beside the script or named on the command line; nothing installed" >&2
    exit 1
  fi
}
if [ -d "$windows/syswow64" ]; then
  need "$dll64"
  need "$dll32"
  views="64 32"
else
  need "$dll32"
  views=32
fi

key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Drivers32'
desc_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\drivers.desc'
description='vavirave zyuv Video Codec'

# Writes or deletes the driver's entries in one registry view.
register() {
  if [ "$remove" = yes ]; then
    wine reg delete "$key" /v vidc.zyuv /f "/reg:$1" >/dev/null 2>&1 || true
    wine reg delete "$desc_key" /v vavirave.dll /f "/reg:$1" >/dev/null 2>&1 || true
  else
    wine reg add "$key" /v vidc.zyuv /t REG_SZ /d vavirave.dll /f "/reg:$1" >/dev/null
    wine reg add "$desc_key" /v vavirave.dll /t REG_SZ /d "$description" /f "/reg:$1" >/dev/null
  fi
}

if [ "$remove" = yes ]; then
  rm -f "$windows/system32/vavirave.dll" "$windows/syswow64/vavirave.dll"
elif [ -d "$windows/syswow64" ]; then
  cp "$dll64" "$windows/system32/vavirave.dll"
  cp "$dll32" "$windows/syswow64/vavirave.dll"
else
  cp "$dll32" "$windows/system32/vavirave.dll"
fi
for view in $views; do register "$view"; done
wineserver -w
if [ "$remove" = yes ]; then
  echo "$me: vavirave.dll removed from $prefix"
else
  echo "$me: vavirave.dll installed in $prefix as vidc.zyuv"
fi
