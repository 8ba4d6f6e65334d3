// The zyuv frame formats: the contract between every writer and reader of
// frames. Every fixed number of the three layouts lives here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// What the compressor writes, and the alias of it that the readers accept.
constexpr uint32_t kFourccZyuv = MakeFourCC('z', 'y', 'u', 'v');
constexpr uint32_t kFourccZuda = MakeFourCC('Z', 'U', 'D', 'A');

constexpr bool IsZyuvFourcc(uint32_t compression) { return compression == kFourccZyuv || compression == kFourccZuda; }

// The three layouts, by the number the setting and the sequences store.
enum class FormatVariant : uint8_t { Truncated = 0, Packed = 1, Compressed = 2 };
inline constexpr FormatVariant kAllVariants[] = {FormatVariant::Truncated, FormatVariant::Packed,
                                                 FormatVariant::Compressed};

// The variant's number, as the setting stores it; also its index in kAllVariants.
constexpr uint8_t VariantNumber(FormatVariant variant) { return static_cast<uint8_t>(variant); }

// biBitCount names the variant; it is not the storage cost.
constexpr uint16_t kBitCountTruncated = 17;
constexpr uint16_t kBitCountPacked = 21;
constexpr uint16_t kBitCountCompressed = 16;

constexpr uint16_t BitCountOfVariant(FormatVariant variant) {
  using enum FormatVariant;
  switch (variant) {
    case Truncated: return kBitCountTruncated;
    case Packed: return kBitCountPacked;
    case Compressed: return kBitCountCompressed;
  }
  return kBitCountCompressed;
}

// The variant a frame's biBitCount names; false for any other bit count.
constexpr bool VariantOfBitCount(uint32_t bitCount, FormatVariant& variant) {
  using enum FormatVariant;
  switch (bitCount) {
    case kBitCountTruncated: variant = Truncated; return true;
    case kBitCountPacked: variant = Packed; return true;
    case kBitCountCompressed: variant = Compressed; return true;
    default: return false;
  }
}

constexpr unsigned kPixelsPerGroup = 4;
constexpr unsigned kTruncatedGroupBytes = 4;
constexpr unsigned kPackedGroupBytes = 6;
constexpr unsigned kCompressedGroupBytes = 3;

constexpr unsigned GroupBytes(FormatVariant variant) {
  using enum FormatVariant;
  switch (variant) {
    case Truncated: return kTruncatedGroupBytes;
    case Packed: return kPackedGroupBytes;
    case Compressed: return kCompressedGroupBytes;
  }
  return kCompressedGroupBytes;
}

// The 48-byte header in front of every Compressed frame.
struct CompressedFrameHeader {
  char magic[8];        // "YUV411D4", no terminator
  uint8_t reserved[8];  // written as 0, never read
  int8_t lumaDeltas[16];
  int8_t chromaDeltas[16];
};
static_assert(sizeof(CompressedFrameHeader) == 48);

constexpr size_t kCompressedHeaderBytes = sizeof(CompressedFrameHeader);
constexpr size_t kLumaDeltasOffset = offsetof(CompressedFrameHeader, lumaDeltas);
constexpr size_t kChromaDeltasOffset = offsetof(CompressedFrameHeader, chromaDeltas);
constexpr char kCompressedMagic[8] = {'Y', 'U', 'V', '4', '1', '1', 'D', '4'};

// The 4-bit delta codes: 0 to 7 step up, 8 to 15 step down.
constexpr int8_t deltaSteps[16] = {2, 8, 16, 26, 40, 60, 84, 112, -112, -84, -60, -40, -26, -16, -8, -2};

// Bits of the shared 4-bit chroma nibble of pixel k of a group:
// U bits (7 - 2k, 6 - 2k) then V bits (7 - 2k, 6 - 2k).
constexpr unsigned kChromaNibbleBits = 4;

// biSizeImage as the compressor states it, from the header's 32-bit width
// and height in unsigned 32-bit arithmetic: the output header's for
// Truncated and Packed, the input's for Compressed. Packed rows take the low
// 16 bits of the width, counted in 32 bits (a 16-bit row size would wrap
// past 5458 pixels and ask the caller for less room than the frame takes).
constexpr uint32_t StatedFrameSize(FormatVariant variant, uint32_t width, uint32_t height) {
  using enum FormatVariant;
  switch (variant) {
    case Truncated: return width * height;
    case Packed: return ((12u * (width & 0xFFFFu) + 31u) / 32u) * 4u * height;
    case Compressed: return (3u * width >> 2) * height + uint32_t{kCompressedHeaderBytes};
  }
  return 0;
}

// The bytes a W x H frame of this variant really occupies: what a reader
// must have in hand before it decodes the frame.
constexpr uint64_t FrameBytesOccupied(FormatVariant variant, uint16_t width, uint16_t height) {
  const uint64_t groups = width / kPixelsPerGroup;
  const uint64_t data = uint64_t{GroupBytes(variant)} * groups * height;
  return variant == FormatVariant::Compressed ? data + kCompressedHeaderBytes : data;
}
