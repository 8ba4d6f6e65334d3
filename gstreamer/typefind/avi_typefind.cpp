#include "gstreamer/typefind/avi_typefind.h"

#include <algorithm>

#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "gstreamer/caps/zyuv_caps.h"

namespace {

// Peeks tried in turn: a stream being typefound may hold only a little.
constexpr guint kPeekBytes[] = {16384, 4096, 2048, 1024, 512};
// Chunks (JUNK) the header list may follow.
constexpr int kChunksBeforeHeader = 8;
constexpr uint32_t kStrhTypeOffset = 0;
constexpr uint32_t kBiCompressionOffset = 16;

// Walks the chunks of [position, end) within `head`, calling `visit` with
// each id, data start and data size (cut to `head`) until it returns true.
template <typename Visit>
bool WalkChunks(std::span<const uint8_t> head, uint64_t position, uint64_t end, Visit visit) {
  end = std::min<uint64_t>(end, head.size());
  while (position + kChunkHeaderBytes <= end) {
    const uint32_t id = LoadLe32(head.data() + position);
    const uint32_t size = LoadLe32(head.data() + position + 4);
    const uint64_t data = position + kChunkHeaderBytes;
    if (visit(id, data, std::min<uint64_t>(size, end - data))) return true;
    position = data + size + (size & 1);
  }
  return false;
}

bool IsList(std::span<const uint8_t> head, uint32_t id, uint64_t data, uint64_t size, uint32_t type) {
  return id == kListId && size >= 4 && LoadLe32(head.data() + data) == type;
}

void FindZyuvAvi(GstTypeFind* find, gpointer) {
  const guint64 length = gst_type_find_get_length(find);
  for (guint bytes : kPeekBytes) {
    if (length != 0 && length < bytes) bytes = static_cast<guint>(length);
    const guint8* head = gst_type_find_peek(find, 0, bytes);
    if (head == nullptr) continue;
    const std::optional<uint32_t> compression = VideoCompression({head, bytes});
    if (compression && IsZyuvFourcc(*compression)) {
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
  std::optional<uint32_t> found;
  int chunks = 0;
  // RIFF 'AVI ' > LIST 'hdrl' > LIST 'strl' > 'strh' ('vids') and 'strf'.
  WalkChunks(head, kListHeaderBytes, head.size(), [&](uint32_t id, uint64_t data, uint64_t size) {
    if (!IsList(head, id, data, size, kHdrlList)) return ++chunks > kChunksBeforeHeader;
    WalkChunks(head, data + 4, data + size, [&](uint32_t listId, uint64_t listData, uint64_t listSize) {
      if (!IsList(head, listId, listData, listSize, kStrlList)) return false;
      bool video = false;
      return WalkChunks(head, listData + 4, listData + listSize, [&](uint32_t streamId, uint64_t at, uint64_t bytes) {
        if (streamId == kStrhId && bytes >= 4) video = LoadLe32(head.data() + at + kStrhTypeOffset) == kVideoStreamType;
        if (streamId != kStrfId || !video || bytes < kBiCompressionOffset + 4) return false;
        found = LoadLe32(head.data() + at + kBiCompressionOffset);
        return true;
      });
    });
    return true;
  });
  return found;
}
gboolean RegisterZyuvTypefinder(GstPlugin* plugin) {
  GstCaps* caps = gst_caps_new_empty_simple(kZyuvAviMediaType);
  // Tried before the stock RIFF typefinder, which would claim the file too.
  const gboolean registered = gst_type_find_register(plugin, kZyuvAviMediaType, GST_RANK_PRIMARY + 1, FindZyuvAvi,
                                                     "avi", caps, nullptr, nullptr);
  gst_caps_unref(caps);
  return registered;
}
