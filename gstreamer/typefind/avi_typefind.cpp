#include "gstreamer/typefind/avi_typefind.h"

#include <algorithm>

#include "gstreamer/caps/zyuv_caps.h"
#include "media/avi/avi_reader.h"
#include "media/avi/byte_source.h"
#include "media/avi/header_walk.h"
#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

// Peeks tried in turn: a stream being typefound may hold only a little.
constexpr guint kPeekBytes[] = {16384, 4096, 2048, 1024, 512};
constexpr uint32_t kStrhTypeOffset = 0;
constexpr uint32_t kBiCompressionOffset = 16;

// Whether the reader makes a video stream of the headers, where they all
// lie in `head`. What it cannot read is left to GStreamer's own demuxer,
// which plays the sound at least: with this plugin installed no file plays
// worse than without it.
bool ReaderTakesVideo(std::span<const uint8_t> head) {
  const MemorySource source(head);
  const HeaderWalk walk = WalkHeader(source, kListHeaderBytes, head.size(), true);
  if (!walk.movi) return true;
  try {
    return ReadAviHeaders(MemorySource(head.first(*walk.movi + kListHeaderBytes))).videoStream.has_value();
  } catch (const FormatError&) {
    return false;
  }
}

void FindZyuvAvi(GstTypeFind* find, gpointer) {
  const guint64 length = gst_type_find_get_length(find);
  for (guint bytes : kPeekBytes) {
    if (length != 0 && length < bytes) bytes = static_cast<guint>(length);
    const guint8* head = gst_type_find_peek(find, 0, bytes);
    if (head == nullptr) continue;
    const std::optional<uint32_t> compression = VideoCompression({head, bytes});
    if (compression && IsZyuvFourcc(*compression) && ReaderTakesVideo({head, bytes})) {
      GstCaps* caps = gst_caps_new_empty_simple(kZyuvAviMediaType);
      gst_type_find_suggest(find, GST_TYPE_FIND_MAXIMUM, caps);
      gst_caps_unref(caps);
    }
    return;
  }
}

}  // namespace

std::optional<uint32_t> VideoCompression(std::span<const uint8_t> head) {
  if (head.size() < kListHeaderBytes || LoadLe32(head.data()) != kRiffId ||
      LoadLe32(head.data() + kChunkHeaderBytes) != kAviForm) {
    return std::nullopt;
  }
  // The reader's own walk of the headers, so that what is claimed here is
  // what the demuxer reads; the peek may end anywhere in them.
  const MemorySource source(head);
  const HeaderWalk walk = WalkHeader(source, kListHeaderBytes, head.size(), true);
  std::vector<bool> video(walk.streams, false);
  for (const HeaderChunk& chunk : walk.chunks) {
    if (chunk.stream < 0) continue;
    const uint64_t data = chunk.position + kChunkHeaderBytes;
    const uint64_t size = std::min<uint64_t>(chunk.size, head.size() - std::min<uint64_t>(data, head.size()));
    const auto stream = static_cast<size_t>(chunk.stream);
    if (chunk.id == kStrhId && size >= 4)
      video[stream] = LoadLe32(head.data() + data + kStrhTypeOffset) == kVideoStreamType;
    if (chunk.id == kStrfId && video[stream] && size >= kBiCompressionOffset + 4) {
      return LoadLe32(head.data() + data + kBiCompressionOffset);
    }
  }
  return std::nullopt;
}

gboolean RegisterZyuvTypefinder(GstPlugin* plugin) {
  GstCaps* caps = gst_caps_new_empty_simple(kZyuvAviMediaType);
  // Tried before the stock RIFF typefinder, which would claim the file too.
  const gboolean registered = gst_type_find_register(plugin, kZyuvAviMediaType, GST_RANK_PRIMARY + 1, FindZyuvAvi,
                                                     "avi", caps, nullptr, nullptr);
  gst_caps_unref(caps);
  return registered;
}
