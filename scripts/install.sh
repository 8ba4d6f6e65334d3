#!/bin/sh
# `make install`: installs the build under PREFIX (below $DESTDIR, when set)
# and keeps what it put there, for `make uninstall`: installed-files.txt and
# installed-folders.txt (the folders it made) in RECORD (default BUILD).
# CMake's own install_manifest.txt would not do: every `cmake --install`
# from the build (the tests' too) replaces it, and it names no folders.
#
#   install.sh BUILD PREFIX [RECORD]
set -eu
build=$1
prefix=$2
record=${3:-$build}
root=${DESTDIR:-}
files=$record/installed-files.txt
folders=$record/installed-folders.txt

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A staged install first shows what the real one will put where.
if ! DESTDIR=$work/stage cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
(cd "$work/stage" && find . ! -type d) | sed "s|^\.|$root|" >"$work/files"
(cd "$work/stage" && find . -mindepth 1 -type d) | sed 's|^\.||' | while read -r folder; do
  [ -e "$root$folder" ] || echo "$root$folder"
done >"$work/folders"

DESTDIR=$root cmake --install "$build" --prefix "$prefix"
# A second install adds to the lists of the first.
mkdir -p "$record"
touch "$files" "$folders"
sort -u "$work/files" "$files" -o "$files"
sort -u "$work/folders" "$folders" -o "$folders"

# Outside the folder GStreamer scans, the plugin is found through GST_PLUGIN_PATH.
plugin=$(grep '/libgstvavirave\.so$' "$work/files" || true)
if [ -n "$plugin" ] && [ -z "$root" ]; then
  scanned=$(pkg-config --variable=pluginsdir gstreamer-1.0 2>/dev/null || true)
  if [ "${plugin%/*}" != "$scanned" ]; then
    echo "GStreamer looks for plugins in $scanned; for this one, set GST_PLUGIN_PATH=${plugin%/*}"
  fi
fi
