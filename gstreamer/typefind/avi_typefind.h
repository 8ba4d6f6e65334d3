// The typefinder: claims the AVI files whose video stream is zyuv or ZUDA,
// and no other, so that every other AVI file goes to GStreamer's own
// demuxer as before.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <optional>
#include <span>

// The biCompression of the first video stream's format, from the leading
// bytes of a file; nothing when they are no AVI file or do not reach that
// far. Typefinding sees only the first few kilobytes, often less than the
// whole header list: the reader's walk of the headers goes as far as they
// reach.
std::optional<uint32_t> VideoCompression(std::span<const uint8_t> head);

gboolean RegisterZyuvTypefinder(GstPlugin* plugin);
