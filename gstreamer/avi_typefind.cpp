#include "gstreamer/avi_typefind.h"

#include "avi/avi_reader.h"
#include "avi/riff_ids.h"
#include "common/little_endian.h"
#include "common/tool_error.h"
#include "gstreamer/zyuv_caps.h"

namespace {

// Enough for the header lists of real files; larger ones are not ours to
// judge by peeking.
constexpr uint64_t kLargestHeader = 1 << 20;
// What is peeked first: the RIFF header and a few chunk headers after it.
constexpr uint32_t kHeadBytes = 4096;
// Chunks ('JUNK') a header list may follow.
constexpr int kChunksBeforeHeader = 8;

void FindZyuvAvi(GstTypeFind* find, gpointer) {
  const guint64 length = gst_type_find_get_length(find);
  uint32_t headBytes = kHeadBytes;
  if (length != 0 && length < headBytes) headBytes = static_cast<uint32_t>(length);
  const guint8* head = gst_type_find_peek(find, 0, headBytes);
  if (head == nullptr && length == 0) {
    // A stream of unknown length shorter than the first peek.
    headBytes = kListHeaderBytes + 2 * kListHeaderBytes;
    head = gst_type_find_peek(find, 0, headBytes);
  }
  if (head == nullptr) return;
  const std::optional<uint64_t> needed = AviHeaderBytes({head, headBytes});
  if (!needed || *needed > kLargestHeader) return;
  const guint8* header = gst_type_find_peek(find, 0, static_cast<guint>(*needed));
  if (header == nullptr || !IsZyuvAvi({header, static_cast<size_t>(*needed)})) return;
  GstCaps* caps = gst_caps_new_empty_simple(kZyuvAviMediaType);
  gst_type_find_suggest(find, GST_TYPE_FIND_MAXIMUM, caps);
  gst_caps_unref(caps);
}

}  // namespace

std::optional<uint64_t> AviHeaderBytes(std::span<const uint8_t> head) {
  if (head.size() < kListHeaderBytes || LoadLe32(head.data()) != kRiffId ||
      LoadLe32(head.data() + kChunkHeaderBytes) != kAviForm) {
    return std::nullopt;
  }
  uint64_t position = kListHeaderBytes;
  for (int i = 0; i < kChunksBeforeHeader && position <= head.size() && head.size() - position >= kListHeaderBytes; ++i) {
    const uint32_t id = LoadLe32(head.data() + position);
    const uint32_t size = LoadLe32(head.data() + position + 4);
    if (id == kListId && LoadLe32(head.data() + position + kChunkHeaderBytes) == kHdrlList) {
      return position + kChunkHeaderBytes + size;
    }
    position += kChunkHeaderBytes + uint64_t{size} + (size & 1);
  }
  return std::nullopt;
}

bool IsZyuvAvi(std::span<const uint8_t> header) {
  try {
    const AviContents contents = ReadAviContents(MemorySource(header));
    return contents.videoStream && IsZyuvFourcc(contents.videoFormat.header.biCompression);
  } catch (const FormatError&) {
    return false;
  }
}

gboolean RegisterZyuvTypefinder(GstPlugin* plugin) {
  GstCaps* caps = gst_caps_new_empty_simple(kZyuvAviMediaType);
  // Tried before the stock RIFF typefinder, which would claim the file too.
  const gboolean registered = gst_type_find_register(plugin, kZyuvAviMediaType, GST_RANK_PRIMARY + 1, FindZyuvAvi,
                                                     "avi", caps, nullptr, nullptr);
  gst_caps_unref(caps);
  return registered;
}
