// The typefinder: claims the AVI files whose video stream is zyuv or ZUDA,
// and no other, so that every other AVI file goes to GStreamer's own
// demuxer as before.
#pragma once

#include <gst/gst.h>

#include <cstdint>
#include <optional>
#include <span>

// How many leading bytes hold the file's header list ('LIST hdrl'), judged
// from the first `head` bytes (at least the RIFF header and the chunk
// headers before it); nothing when they are no AVI file.
std::optional<uint64_t> AviHeaderBytes(std::span<const uint8_t> head);

// Whether these leading bytes (through the header list) are those of a zyuv
// or ZUDA AVI file.
bool IsZyuvAvi(std::span<const uint8_t> header);

gboolean RegisterZyuvTypefinder(GstPlugin* plugin);
