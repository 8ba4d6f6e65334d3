#!/bin/sh
# The plugin as GStreamer's own programs see it: installed into a prefix of
# the test's own and found there through GST_PLUGIN_PATH, gst-inspect-1.0
# lists it and its three features, gst-discoverer-1.0 reports the duration,
# size, frame rate and streams, and gst-launch-1.0 plays a file from a pipe
# to its end.
# Usage: gst_tools_test.sh BUILD_DIR VAVIRAVE [REGISTRY]
# REGISTRY: a registry of the system's plugins to start from (a copy is used).
set -eu
build=$1
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/windows"
export GST_REGISTRY="$work/registry.bin" VAVIRAVE_WINDIR="$work/windows"
if [ -n "${3:-}" ] && [ -f "$3" ]; then cp "$3" "$GST_REGISTRY"; fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# expect TEXT PATTERN WHAT: TEXT has a line matching PATTERN.
expect() {
  printf '%s\n' "$1" | grep -q -- "$2" || {
    printf '%s\n' "$1" >&2
    fail "$3 (no '$2')"
  }
}

cmake --install "$build" --prefix "$work/prefix" --component gstreamer >/dev/null
plugin=$(find "$work/prefix" -name libgstvavirave.so)
case "$plugin" in
  */gstreamer-1.0/libgstvavirave.so) ;;
  *) fail "the plugin is not installed in a gstreamer-1.0 folder: '$plugin'" ;;
esac
export GST_PLUGIN_PATH="${plugin%/*}"

# Three seconds of 320x240 at 15 frames a second with a second of sound,
# made by GStreamer, encoded by the tool (which keeps the sound).
gst-launch-1.0 -q videotestsrc num-buffers=45 ! video/x-raw,format=BGR,width=320,height=240,framerate=15/1 \
  ! avimux name=m ! filesink location="$work/in.avi" \
  audiotestsrc num-buffers=8 ! audio/x-raw,format=S16LE,rate=8000,channels=1 ! m.
"$tool" encode "$work/in.avi" -o "$work/packed.avi" --variant packed --quiet

inspect=$(gst-inspect-1.0 vavirave)
expect "$inspect" "$plugin" "gst-inspect-1.0 loads the installed plugin"
expect "$inspect" "3 features" "the plugin has three features"
expect "$inspect" "License  *MIT/X11" "the plugin names its licence"
for feature in "zyuvdemux: zyuv AVI demuxer" "zyuvdec: zyuv decoder" "video/x-zyuv-avi: avi"; do
  expect "$inspect" "$feature" "gst-inspect-1.0 lists $feature"
done
decoder=$(gst-inspect-1.0 zyuvdec)
for format in RGB15 BGR zyuv ZUDA; do
  expect "$decoder" "(string)$format" "the decoder documents its formats"
done
expect "$(gst-inspect-1.0 zyuvdemux)" "video/x-zyuv-avi" "the demuxer documents its input"

discovered=$(gst-discoverer-1.0 -v "$work/packed.avi")
for line in "Duration: 0:00:03.000000000" "Seekable: yes" "container #0: video/x-zyuv-avi" "video #1: video/x-zyuv" \
  "variant=(string)packed" "Width: 320" "Height: 240" "Frame rate: 15/1" "audio #2: audio/x-raw" "Channels: 1" \
  "Sample rate: 8000" "container format: AVI" "video codec: zyuv Packed" "Bitrate: 13824000"; do
  expect "$discovered" "$line" "gst-discoverer-1.0 reports $line"
done

# From a pipe: no seeking, every frame; the sound to a sink of its own.
frames=$(gst-launch-1.0 fdsrc ! decodebin name=d d. ! videoconvert ! video/x-raw,format=BGR \
  ! fakesink name=frames silent=false -v d. ! audioconvert ! fakesink <"$work/packed.avi" 2>&1 |
  grep -c "GstFakeSink:frames: last-message = chain")
[ "$frames" -eq 45 ] || fail "a piped file gave $frames frames, not 45"
echo "gst tools test: ok"
