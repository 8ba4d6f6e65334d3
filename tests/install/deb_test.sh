#!/bin/sh
# The Debian package as a user gets it: no lintian errors; `dpkg -i` puts
# it into this system (as root only: run it on a machine of its own, as CI
# does); GStreamer finds the plugin with no GST_PLUGIN_PATH, `man vavirave`
# opens, the installed tool makes the demo clip and decodebin decodes it;
# `dpkg -r` takes away every file it put there. The package is removed again
# even when a check fails.
#
#   deb_test.sh PACKAGE.deb
set -u
deb=$(realpath "$1")

skip() {
  echo "deb test: skipped: $*"
  exit 0
}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[ "$(id -u)" -eq 0 ] || skip "dpkg -i needs root (CI runs it as root on a machine of its own)"
# Never replace what the user has installed: the test removes it at the end.
if dpkg-query -W -f='${Status}' vavirave 2>/dev/null | grep -q installed; then
  skip "the package vavirave is installed on this system already"
fi
for file in $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\.||'); do
  [ -e "$file" ] && skip "$file exists already (make install PREFIX=/usr?); make uninstall takes it away"
done

work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    dpkg_locked -r vavirave >/dev/null 2>&1 || echo "deb test: could not remove vavirave; run dpkg -r vavirave" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# dpkg, waiting while another dpkg or apt-get holds its lock.
dpkg_locked() {
  for _ in $(seq 60); do
    dpkg "$@" >"$work/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$work/dpkg.log" || break
    sleep 2
  done
  cat "$work/dpkg.log" >&2
  return 1
}

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(cat "$work/lintian.log")"

installed=yes
if ! dpkg_locked -i "$deb"; then
  fail "dpkg -i $deb"
  exit 1
fi
dpkg-query -L vavirave | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$work/files"
plugins=$(pkg-config --variable=pluginsdir gstreamer-1.0 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/gstreamer-1.0)
for file in /usr/bin/vavirave /usr/share/man/man1/vavirave.1.gz "$plugins/libgstvavirave.so" \
  /usr/share/doc/vavirave/copyright /usr/share/doc/vavirave/README.md /usr/share/doc/vavirave/changelog.gz; do
  grep -qx "$file" "$work/files" || fail "the package does not install $file"
done
depends=$(dpkg-query -W -f='${Depends}' vavirave)
for library in libc6 libstdc++6 libpng16-16 libgstreamer1.0-0 libgstreamer-plugins-base1.0-0; do
  echo "$depends" | grep -q "$library" || fail "Depends names no $library: $depends"
done

# GStreamer's own search, with a registry of the test's own.
inspect=$(env -u GST_PLUGIN_PATH -u GST_PLUGIN_PATH_1_0 -u GST_PLUGIN_SYSTEM_PATH -u GST_PLUGIN_SYSTEM_PATH_1_0 \
  GST_REGISTRY="$work/registry.bin" gst-inspect-1.0 vavirave 2>&1)
# GStreamer may name the folder through /lib, which is /usr/lib on Debian.
found=$(echo "$inspect" | sed -n 's/^ *Filename  *//p')
[ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$plugins/libgstvavirave.so")" ] ||
  fail "gst-inspect-1.0 does not find the plugin in $plugins: $inspect"
echo "$inspect" | grep -q "MIT/X11" || fail "gst-inspect-1.0 names no MIT/X11 licence: $inspect"

page=$(env -u MANPATH MANWIDTH=80 man vavirave 2>&1)
echo "$page" | grep -q "VAVIRAVE(1)" || fail "man vavirave does not open the page: $page"
echo "$page" | grep -q "GST_PLUGIN_PATH" || fail "the manual page has no GStreamer section"

mkdir "$work/windows"
VAVIRAVE_WINDIR=$work/windows /usr/bin/vavirave demo --output "$work/demo" --speed-frames 0 >"$work/demo.log" 2>&1 ||
  fail "the installed vavirave demo: $(cat "$work/demo.log")"
frames=$(env -u GST_PLUGIN_PATH GST_REGISTRY="$work/registry.bin" gst-launch-1.0 filesrc location="$work/demo/compressed.avi" \
  ! decodebin ! videoconvert ! video/x-raw,format=BGR ! fakesink silent=false -v 2>&1 | grep -c "last-message = chain")
[ "$frames" -eq 45 ] || fail "decodebin decoded $frames frames of the demo clip, not 45"

installed=no
dpkg_locked -r vavirave || fail "dpkg -r vavirave"
while read -r file; do
  [ -e "$file" ] && fail "dpkg -r left $file"
done <"$work/files"

[ "$failures" -eq 0 ] || exit 1
echo "deb test: ok"
