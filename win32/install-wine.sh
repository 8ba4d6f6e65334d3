#!/bin/sh
# Installs vavirave.dll into a Wine prefix as the video compressor of the
# FourCC zyuv ("vidc.zyuv" in Drivers32), or removes it again.
#
#   install-wine.sh [--remove] [64-bit DLL] [32-bit DLL]
#
# The prefix is $WINEPREFIX (default ~/.wine). A 64-bit prefix takes the
# 64-bit DLL in system32 and the 32-bit one in syswow64; a 32-bit prefix
# takes the 32-bit DLL in system32. Both registry views are written: without
# /reg:64 and /reg:32 Wine writes only one of them.
set -eu

remove=no
if [ "${1:-}" = "--remove" ]; then remove=yes; shift; fi
dll64=${1:-}
dll32=${2:-}

prefix=${WINEPREFIX:-$HOME/.wine}
windows="$prefix/drive_c/windows"
if [ ! -d "$windows/system32" ]; then
  echo "install-wine.sh: no Wine prefix at $prefix (run wineboot first)" >&2
  exit 1
fi

key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Drivers32'
desc_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\drivers.desc'
description='vavirave zyuv Video Codec'

# Copies one DLL into a system folder under the driver's file name.
place() {
  if [ -z "$1" ]; then return; fi
  if [ ! -f "$1" ]; then
    echo "install-wine.sh: $1: no such file" >&2
    exit 1
  fi
  cp "$1" "$windows/$2/vavirave.dll"
}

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

if [ -d "$windows/syswow64" ]; then
  views="64 32"
  if [ "$remove" = yes ]; then
    rm -f "$windows/system32/vavirave.dll" "$windows/syswow64/vavirave.dll"
  else
    place "$dll64" system32
    place "$dll32" syswow64
  fi
else
  views=32
  if [ "$remove" = yes ]; then
    rm -f "$windows/system32/vavirave.dll"
  else
    place "$dll32" system32
  fi
fi
for view in $views; do register "$view"; done
wineserver -w
