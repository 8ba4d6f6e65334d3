#!/bin/sh
# `make install` and `make uninstall` (scripts/install.sh, uninstall.sh)
# on a root of the test's own: PREFIX=/usr puts the plugin into the folder
# the installed GStreamer scans under /usr; the uninstall leaves the root
# as it was, file for file and folder for folder, also after two installs;
# outside GStreamer's folder, the install says how to find the plugin.
#
#   make_install_test.sh BUILD SCRIPTS
set -eu
build=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
listing() {
  (cd "$1" && find . | sort)
}

# A system as it stands: folders and a file that are not ours.
root=$work/root
mkdir -p "$root/usr/bin" "$root/usr/share/man/man1"
echo other >"$root/usr/bin/other"
listing "$root" >"$work/before"

DESTDIR=$root sh "$scripts/install.sh" "$build" /usr "$work/record" >"$work/log" 2>&1 || fail "install: $(cat "$work/log")"
for file in /usr/bin/vavirave /usr/share/man/man1/vavirave.1 /usr/share/doc/vavirave/README.md \
  /usr/share/doc/vavirave/LICENSE; do
  [ -f "$root$file" ] || fail "install put no $file"
done
plugins=$(pkg-config --variable=pluginsdir gstreamer-1.0 2>/dev/null || true)
plugin_built=yes
if grep -q "^The GStreamer plugin is not built: ..*\.$" "$work/log"; then
  plugin_built=no
  [ -z "$(find "$root" -name libgstvavirave.so)" ] || fail "a plugin installed, said not built"
else
  [ -n "$plugins" ] || fail "the plugin is built but pkg-config finds no GStreamer"
  [ -f "$root$plugins/libgstvavirave.so" ] || fail "the plugin is not in $plugins: $(find "$root" -name '*.so')"
fi

# A second install adds nothing to take away; the uninstall leaves the root as it was.
DESTDIR=$root sh "$scripts/install.sh" "$build" /usr "$work/record" >/dev/null 2>&1 || fail "second install"
sh "$scripts/uninstall.sh" "$work/record" >"$work/log" 2>&1 || fail "uninstall: $(cat "$work/log")"
listing "$root" >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "uninstall left the root otherwise than before the install"
[ "$(sh "$scripts/uninstall.sh" "$work/record")" = "nothing to uninstall: make install has installed nothing recorded in $work/record" ] ||
  fail "a second uninstall does not say there is nothing to uninstall"

# A folder the user added to, inside one that install made, is kept.
DESTDIR=$root sh "$scripts/install.sh" "$build" /usr "$work/record" >/dev/null 2>&1 || fail "third install"
echo mine >"$root/usr/share/doc/vavirave/notes"
sh "$scripts/uninstall.sh" "$work/record" >"$work/log" 2>&1 || fail "uninstall with a file of the user's"
[ -f "$root/usr/share/doc/vavirave/notes" ] || fail "uninstall removed a file it did not install"
grep -q "^kept $root/usr/share/doc/vavirave/: it holds files that make install did not put there$" "$work/log" ||
  fail "uninstall does not say why it kept a folder: $(cat "$work/log")"
[ ! -e "$root/usr/bin/vavirave" ] || fail "uninstall left the tool"

# Anywhere else, the install names the folder for GST_PLUGIN_PATH.
if [ "$plugin_built" = yes ]; then
  sh "$scripts/install.sh" "$build" "$work/prefix" "$work/record2" >"$work/log" 2>&1 || fail "install into a prefix"
  plugin=$(find "$work/prefix" -name libgstvavirave.so)
  grep -qx "GStreamer looks for plugins in $plugins; for this one, set GST_PLUGIN_PATH=${plugin%/*}" "$work/log" ||
    fail "the install into a prefix does not name GST_PLUGIN_PATH: $(cat "$work/log")"
  sh "$scripts/uninstall.sh" "$work/record2" >/dev/null
  [ ! -e "$work/prefix" ] || fail "uninstall left $(find "$work/prefix")"
fi
echo "make install test: ok"
