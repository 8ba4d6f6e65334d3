// WebAssembly SIMD twins of the frame decoders. Four groups (16 pixels) at
// a time, vector code forms each pixel's luma and each group's chroma from
// the stored bytes (the Compressed running sums as prefix sums over a
// vector of steps, looked up in the frame's step tables by byte swizzles)
// and computes the table's entries for them. Groups that do not fill a
// whole load go through small copies on the stack, so that nothing is read
// or written outside the caller's buffers.
#include "codec/frame_decoders_wasm.h"

#ifdef VAVIRAVE_WASM_TWINS

#include <wasm_simd128.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "codec/frame_decoders.h"
#include "codec/yuv_to_rgb_wasm.h"
#include "codec/zyuv_formats.h"

namespace {

constexpr uint32_t kChunkGroups = 4;
constexpr uint32_t kChunkBytesOut = 2 * kPixelsPerGroup * kChunkGroups;

// The pixels of four groups: pixels 0-7 and 8-15.
struct Pixels {
  v128_t first;
  v128_t second;
};

inline v128_t Bytes(uint8_t value) { return wasm_i8x16_splat(static_cast<int8_t>(value)); }

// Four groups' pixels from their luma bytes (bits 7-3 read) and their
// chroma as two's complement (bits 7-3 read): U of groups 0-3 in bytes
// 0-3, V in bytes 4-7. The chroma terms are computed once per group, then
// spread to the group's four pixels.
inline Pixels FourGroups(v128_t luma, v128_t chroma) {
  using namespace yuv_to_rgb_wasm;
  const v128_t factors = wasm_i16x8_make(kBlueFactor, kBlueFactor, kBlueFactor, kBlueFactor, kRedFactor, kRedFactor,
                                         kRedFactor, kRedFactor);
  const v128_t terms = ChromaTerm(SignedTop5(wasm_u16x8_extend_low_u8x16(chroma)), factors);
  return {Rgb555FromTerms(wasm_u16x8_extend_low_u8x16(luma), wasm_i16x8_shuffle(terms, terms, 0, 0, 0, 0, 1, 1, 1, 1),
                          wasm_i16x8_shuffle(terms, terms, 4, 4, 4, 4, 5, 5, 5, 5)),
          Rgb555FromTerms(wasm_u16x8_extend_high_u8x16(luma), wasm_i16x8_shuffle(terms, terms, 2, 2, 2, 2, 3, 3, 3, 3),
                          wasm_i16x8_shuffle(terms, terms, 6, 6, 6, 6, 7, 7, 7, 7))};
}

// The chunks of a row whose loads stay inside the frame: a load may read
// past the row into the next stored one, never past the frame's end.
uint32_t WholeChunks(uint32_t groups, size_t readable, unsigned groupBytes, unsigned readBytes) {
  const size_t chunksRead = readable < readBytes ? 0 : (readable - readBytes) / (kChunkGroups * groupBytes) + 1;
  return static_cast<uint32_t>(std::min<size_t>(groups / kChunkGroups, chunksRead));
}

// One row of `groups` groups from `in`, of which `readable` bytes may be
// read: kDecode(codes, group) gives the pixels of the four groups from
// `group` on, reading kReadBytes at `codes`.
template <unsigned kGroupBytes, unsigned kReadBytes, class Decode>
void DecodeRow(uint8_t* out, const uint8_t* in, uint32_t groups, size_t readable, Decode decode) {
  const uint32_t whole = kChunkGroups * WholeChunks(groups, readable, kGroupBytes, kReadBytes);
  uint32_t g = 0;
  for (; g < whole; g += kChunkGroups) {
    const Pixels pixels = decode(in + kGroupBytes * g, g);
    uint8_t* at = out + 2 * kPixelsPerGroup * g;
    wasm_v128_store(at, pixels.first);
    wasm_v128_store(at + 16, pixels.second);
  }
  // The last chunks: the loads above would pass the frame's end.
  for (; g < groups; g += kChunkGroups) {
    const uint32_t count = std::min(kChunkGroups, groups - g);
    uint8_t codes[kReadBytes] = {};
    std::memcpy(codes, in + kGroupBytes * g, kGroupBytes * count);
    const Pixels pixels = decode(codes, g);
    uint8_t stored[kChunkBytesOut];
    wasm_v128_store(stored, pixels.first);
    wasm_v128_store(stored + 16, pixels.second);
    std::memcpy(out + 2 * kPixelsPerGroup * g, stored, 2 * kPixelsPerGroup * count);
  }
}

// --- Compressed -----------------------------------------------------------

constexpr unsigned kCompressedReadBytes = 16;

// Where a row has got to: the last luma in byte 15 of `luma`, the last U
// and V (two's complement) in bytes 3 and 7 of `chroma`.
struct Run {
  v128_t luma;
  v128_t chroma;
};

// Four groups (12 bytes at `in`, which must hold 16) with the frame's step
// tables; the row's first group holds absolute samples.
inline Pixels CompressedFour(const uint8_t* in, v128_t lumaSteps, v128_t chromaSteps, Run& run, bool rowStart) {
  const v128_t codes = wasm_v128_load(in);
  const v128_t zero = wasm_i8x16_splat(0);
  const v128_t low = wasm_v128_and(codes, Bytes(15));
  const v128_t high = wasm_u8x16_shr(codes, 4);
  // Pixel k's luma code: the low nibbles of group bytes 0, 1, 2, then the
  // high nibble of byte 2; U codes in the high nibbles of the groups' bytes
  // 0, V of bytes 1.
  v128_t luma = wasm_i8x16_swizzle(lumaSteps,
                                   wasm_i8x16_shuffle(low, high, 0, 1, 2, 18, 3, 4, 5, 21, 6, 7, 8, 24, 9, 10, 11, 27));
  v128_t chroma =
      wasm_i8x16_swizzle(chromaSteps, wasm_i8x16_shuffle(high, high, 0, 3, 6, 9, 1, 4, 7, 10, 0, 3, 6, 9, 1, 4, 7, 10));
  if (rowStart) {
    // Y0, U and V as absolute top nibbles; the offset-128 chroma turned
    // two's complement by flipping its top bit (the sums, modulo 256,
    // carry the flip).
    luma = wasm_u8x16_replace_lane(luma, 0, static_cast<uint8_t>((in[0] & 0x0F) << 4));
    chroma = wasm_u8x16_replace_lane(chroma, 0, static_cast<uint8_t>((in[0] & 0xF0) ^ 0x80));
    chroma = wasm_u8x16_replace_lane(chroma, 4, static_cast<uint8_t>((in[1] & 0xF0) ^ 0x80));
    run = {zero, zero};
  }
  // Prefix sums, modulo 256, from where the row has got to: luma over all
  // sixteen pixels, chroma over the four groups of U and of V apart (each
  // in a 32-bit lane, within which shifts move bytes up).
  luma = wasm_i8x16_add(luma, wasm_i8x16_shuffle(luma, zero, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14));
  luma = wasm_i8x16_add(luma, wasm_i8x16_shuffle(luma, zero, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
  luma = wasm_i8x16_add(luma, wasm_i8x16_shuffle(luma, zero, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
  luma = wasm_i8x16_add(luma, wasm_i8x16_shuffle(luma, zero, 16, 16, 16, 16, 16, 16, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7));
  luma = wasm_i8x16_add(
      luma, wasm_i8x16_shuffle(run.luma, run.luma, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15));
  chroma = wasm_i8x16_add(chroma, wasm_i32x4_shl(chroma, 8));
  chroma = wasm_i8x16_add(chroma, wasm_i32x4_shl(chroma, 16));
  chroma = wasm_i8x16_add(chroma,
                          wasm_i8x16_shuffle(run.chroma, run.chroma, 3, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3, 3, 7, 7, 7, 7));
  run = {luma, chroma};
  return FourGroups(luma, chroma);
}

// --- Truncated and Packed ------------------------------------------------

constexpr unsigned kTruncatedReadBytes = 16;

// Truncated (bytes s0-s3): Y bits 7-3 in the low five bits of s1, s0, s3,
// s2; U bits 7-5 in s1 and 4-3 in s3, V likewise in s0 and s2.
inline Pixels TruncatedFour(const uint8_t* in) {
  const v128_t s = wasm_v128_load(in);
  const v128_t luma = wasm_i8x16_shl(wasm_i8x16_shuffle(s, s, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14), 3);
  const v128_t high = wasm_i8x16_shuffle(s, s, 1, 5, 9, 13, 0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0);
  const v128_t low = wasm_i8x16_shuffle(s, s, 3, 7, 11, 15, 2, 6, 10, 14, 0, 0, 0, 0, 0, 0, 0, 0);
  const v128_t chroma =
      wasm_v128_or(wasm_v128_and(high, Bytes(0xE0)), wasm_v128_and(wasm_u8x16_shr(low, 3), Bytes(0x18)));
  return FourGroups(luma, chroma);
}

// Four groups take 24 bytes; the two 16-byte loads read 28.
constexpr unsigned kPackedReadBytes = 28;

// Packed (bytes s0-s5): the luma of pixels 0 and 2 is bits 11-4 of s1:s0
// and s2:s5, of pixels 1 and 3 the bytes s3 and s4. U is s1 bits 7-6, s0
// bits 3-2, s2 bit 7; V is s1 bits 5-4, s0 bits 1-0, s2 bit 5.
inline Pixels PackedFour(const uint8_t* in) {
  // Groups 0 and 1 in bytes 0-11 of `a`, groups 2 and 3 in bytes 0-11 of `b`.
  const v128_t a = wasm_v128_load(in);
  const v128_t b = wasm_v128_load(in + 12);
  const v128_t whole = wasm_i8x16_shuffle(a, b, 1, 3, 2, 4, 7, 9, 8, 10, 17, 19, 18, 20, 23, 25, 24, 26);
  const v128_t below = wasm_i8x16_shuffle(a, b, 0, 0, 5, 0, 6, 0, 11, 0, 16, 0, 21, 0, 22, 0, 27, 0);
  const v128_t joined = wasm_v128_or(wasm_i8x16_shl(whole, 4), wasm_u8x16_shr(below, 4));
  const v128_t luma = wasm_v128_bitselect(joined, whole, wasm_i16x8_splat(0x00FF));
  const v128_t s1 = wasm_i8x16_shuffle(a, b, 1, 7, 17, 23, 1, 7, 17, 23, 0, 0, 0, 0, 0, 0, 0, 0);
  const v128_t s0 = wasm_i8x16_shuffle(a, b, 0, 6, 16, 22, 0, 6, 16, 22, 0, 0, 0, 0, 0, 0, 0, 0);
  const v128_t s2 = wasm_i8x16_shuffle(a, b, 2, 8, 18, 24, 2, 8, 18, 24, 0, 0, 0, 0, 0, 0, 0, 0);
  const v128_t u =
      wasm_v128_or(wasm_v128_or(wasm_v128_and(s1, Bytes(0xC0)), wasm_i8x16_shl(wasm_v128_and(s0, Bytes(0x0C)), 2)),
                   wasm_v128_and(wasm_u8x16_shr(s2, 4), Bytes(0x08)));
  const v128_t v = wasm_v128_or(wasm_v128_or(wasm_i8x16_shl(wasm_v128_and(s1, Bytes(0x30)), 2),
                                             wasm_i8x16_shl(wasm_v128_and(s0, Bytes(0x03)), 4)),
                                wasm_v128_and(wasm_u8x16_shr(s2, 2), Bytes(0x08)));
  return FourGroups(luma, wasm_v128_bitselect(u, v, wasm_i32x4_make(-1, 0, 0, 0)));
}

// A Truncated or Packed frame, one row at a time.
template <unsigned kGroupBytes, unsigned kReadBytes, Pixels (*kFour)(const uint8_t*)>
void DecodeRows(uint8_t* destination, const uint8_t* source, uint16_t width, uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  const size_t rowBytes = size_t{kGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  // Bitmap rows from the top down: the frame's stored rows in their order,
  // read forwards.
  for (size_t r = height; r-- > 0;) {
    DecodeRow<kGroupBytes, kReadBytes>(destination + r * stride, source + (height - 1 - r) * rowBytes, groups,
                                       (r + 1) * rowBytes, [](const uint8_t* in, uint32_t) { return kFour(in); });
  }
}

}  // namespace

void DecodeCompressedFrameWasm(uint8_t* destination, const uint8_t* source, const uint16_t*, uint16_t width,
                               uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  // The frame carries its own step tables; they are used as found.
  const v128_t lumaSteps = wasm_v128_load(source + kLumaDeltasOffset);
  const v128_t chromaSteps = wasm_v128_load(source + kChromaDeltasOffset);
  const size_t rowBytes = size_t{kCompressedGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  const uint8_t* rows = source + kCompressedHeaderBytes;
  // Stored rows run top-down, the bitmap bottom-up; read forwards.
  for (size_t r = height; r-- > 0;) {
    Run run{};
    DecodeRow<kCompressedGroupBytes, kCompressedReadBytes>(
        destination + r * stride, rows + (height - 1 - r) * rowBytes, groups, (r + 1) * rowBytes,
        [&](const uint8_t* in, uint32_t g) { return CompressedFour(in, lumaSteps, chromaSteps, run, g == 0); });
  }
}

void DecodeTruncatedFrameWasm(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*, uint16_t width,
                              uint16_t height) {
  DecodeRows<kTruncatedGroupBytes, kTruncatedReadBytes, TruncatedFour>(destination, source, width, height);
}

void DecodePackedFrameWasm(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*, uint16_t width,
                           uint16_t height) {
  DecodeRows<kPackedGroupBytes, kPackedReadBytes, PackedFour>(destination, source, width, height);
}

#endif  // VAVIRAVE_WASM_TWINS
