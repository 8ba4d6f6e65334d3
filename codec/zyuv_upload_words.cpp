#include "codec/zyuv_upload_words.h"

#include "codec/unpacked_groups.h"
#include "codec/zyuv_formats.h"

namespace {

// The board's YUV word: the chroma nibble in bits 11-8 over the luma.
uint16_t BoardYuvWord(unsigned chromaNibbles, uint8_t luma) {
  return static_cast<uint16_t>((chromaNibbles & 0xFF) << 8 | luma);
}

// The unpacked words with the chroma nibble moved from bits 15-12 to 11-8
// and nothing above it.
template <UnpackedGroup Unpack(const uint8_t*), unsigned kGroupBytes>
void GroupBoardWords(uint16_t* words, const uint8_t* groups, size_t count) {
  for (size_t g = 0; g < count; ++g, groups += kGroupBytes) {
    const UnpackedGroup group = Unpack(groups);
    for (const uint16_t word : group.words) *words++ = BoardYuvWord(word >> 12, static_cast<uint8_t>(word));
  }
}

}  // namespace

void TruncatedWords(uint16_t* words, const uint8_t* groups, size_t count) {
  GroupBoardWords<UnpackTruncatedGroup, kTruncatedGroupBytes>(words, groups, count);
}

void PackedWords(uint16_t* words, const uint8_t* groups, size_t count) {
  GroupBoardWords<UnpackPackedGroup, kPackedGroupBytes>(words, groups, count);
}

void CompressedGroupWords(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t* table,
                          const CompressedDeltas& deltas, CompressedSamples& samples, bool rowStart) {
  uint8_t y = samples.y;
  uint8_t u = samples.u;
  uint8_t v = samples.v;
  const uint8_t* in = groups;
  for (size_t g = 0; g < count; ++g, in += kCompressedGroupBytes, words += kPixelsPerGroup) {
    if (!rowStart || g != 0) {
      // The board takes chroma with bit 0 clear, and the next group adds to that.
      u = static_cast<uint8_t>((u + deltas.chroma[in[0] >> 4]) & 0xFE);
      v = static_cast<uint8_t>((v + deltas.chroma[in[1] >> 4]) & 0xFE);
      y = static_cast<uint8_t>(y + deltas.luma[in[0] & 0x0F]);
    }
    // The word at byte offset v * 256 + u: the nibbles of pixels 0 to 3, most significant first.
    const unsigned nibbles = table[(v * 256u + u) / sizeof(uint16_t)];
    const unsigned high = nibbles >> 8;
    const unsigned low = nibbles & 0xFF;
    const uint8_t y0 = y;
    const auto y1 = static_cast<uint8_t>(y0 + deltas.luma[in[1] & 0x0F]);
    const auto y2 = static_cast<uint8_t>(y1 + deltas.luma[in[2] & 0x0F]);
    y = static_cast<uint8_t>(y2 + deltas.luma[in[2] >> 4]);
    // Pixels 1 and 3 carry the nibble of pixels 0 and 2 in bits 15-12 as well.
    words[0] = BoardYuvWord(high >> 4, y0);
    words[1] = static_cast<uint16_t>(high << 8 | y1);
    words[2] = BoardYuvWord(low >> 4, y2);
    words[3] = static_cast<uint16_t>(low << 8 | y);
  }
  samples = {y, u, v};
}
