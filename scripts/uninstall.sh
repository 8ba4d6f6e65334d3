#!/bin/sh
# `make uninstall`: takes away what scripts/install.sh installed, by the
# lists it kept in RECORD: every file, then every folder it made that is
# empty again.
#
#   uninstall.sh RECORD
set -eu
record=$1
files=$record/installed-files.txt
folders=$record/installed-folders.txt
if [ ! -f "$files" ]; then
  echo "nothing to uninstall: make install has installed nothing recorded in $record"
  exit 0
fi
while read -r file; do
  if [ -f "$file" ] || [ -L "$file" ]; then
    rm -f "$file"
    echo "removed $file"
  fi
done <"$files"
# Deepest first, so that a folder's own folders go before it.
sort -r "$folders" | while read -r folder; do
  [ -d "$folder" ] || continue
  if rmdir "$folder" 2>/dev/null; then
    echo "removed $folder/"
  else
    echo "kept $folder/: it holds files that make install did not put there"
  fi
done
rm -f "$files" "$folders"
