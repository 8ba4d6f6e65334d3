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

using yuv_to_rgb_wasm::Bytes;
using yuv_to_rgb_wasm::Pixels;
using yuv_to_rgb_wasm::Unfolded;

// The decoders' constants beside the conversion's, read once per frame
// (see Unfolded).
struct Constants : yuv_to_rgb_wasm::Constants {
  // Compressed.
  v128_t nibbles = Unfolded(Bytes(0x0F));
  v128_t lumaLowNibbles = Unfolded(wasm_i32x4_splat(0x000F0F0F));
  v128_t lumaHighNibble = Unfolded(wasm_i32x4_splat(0x0F000000));
  v128_t bytesUp = Unfolded(wasm_i32x4_splat(0x01010101));
  // Byte orders for swizzles: a shuffle whose lanes are no unpack or byte
  // alignment the engine knows costs it a constant built from immediates.
  v128_t lumaOrder = Unfolded(wasm_i8x16_make(0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11));
  v128_t chromaOrder = Unfolded(wasm_i8x16_make(0, 3, 6, 9, 1, 4, 7, 10, 0, 3, 6, 9, 1, 4, 7, 10));
  // Truncated.
  v128_t chromaHigh = Unfolded(Bytes(0xE0));
  v128_t chromaLow = Unfolded(Bytes(0x18));
  v128_t truncatedSides = Unfolded(wasm_i8x16_make(1, 5, 9, 13, 0, 4, 8, 12, 3, 7, 11, 15, 2, 6, 10, 14));
  // Packed.
  v128_t packedLumaOrder = Unfolded(wasm_i8x16_make(0, 1, 3, 3, 5, 2, 4, 4, 6, 7, 9, 9, 11, 8, 10, 10));
  // Bytes s0, s1 and s2 of groups 0 and 1 from the first load, of groups 2
  // and 3 from the second (swizzle lanes past 15 give 0).
  v128_t packedSidesFirst = Unfolded(wasm_i8x16_make(0, 6, 16, 16, 1, 7, 16, 16, 2, 8, 16, 16, 16, 16, 16, 16));
  v128_t packedSidesSecond = Unfolded(wasm_i8x16_make(16, 16, 0, 6, 16, 16, 1, 7, 16, 16, 2, 8, 16, 16, 16, 16));
  // Shifts as multiples; U's bits in 32-bit lane 0, V's in lane 1.
  v128_t packedLumaShifts = Unfolded(wasm_i16x8_make(16, 1, 16, 1, 16, 1, 16, 1));
  v128_t byte1Bits = Unfolded(wasm_i32x4_make(static_cast<int32_t>(0xC0C0C0C0), 0x30303030, 0, 0));
  v128_t byte0Bits = Unfolded(wasm_i32x4_make(0x0C0C0C0C, 0x03030303, 0, 0));
  v128_t byte2Bits = Unfolded(wasm_i32x4_make(static_cast<int32_t>(0x80808080), 0x20202020, 0, 0));
  v128_t byte0Shifts = Unfolded(wasm_i16x8_make(4, 4, 16, 16, 0, 0, 0, 0));
  v128_t byte1And2Shifts = Unfolded(wasm_i16x8_make(1, 1, 4, 4, 0, 0, 0, 0));
};

// Four groups' pixels from their luma bytes (bits 7-3 read) and their
// chroma as two's complement (bits 7-3 read): U of groups 0-3 in bytes
// 0-3, V in bytes 4-7. The chroma terms are computed once per group, then
// spread to the group's four pixels by unpacking a vector with itself
// twice (each unpack doubles every byte).
inline Pixels FourGroups(v128_t luma, v128_t chroma, const Constants& c) {
  using namespace yuv_to_rgb_wasm;
  // Blue up, red up, blue down, red down parts, four groups each.
  const v128_t parts = TermParts(chroma, c.factors, c);
  const v128_t up = wasm_i8x16_shuffle(parts, parts, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const v128_t down = wasm_i8x16_shuffle(parts, parts, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  return Rgb555(
      luma,
      {wasm_i16x8_shuffle(up, up, 0, 8, 1, 9, 2, 10, 3, 11), wasm_i16x8_shuffle(down, down, 0, 8, 1, 9, 2, 10, 3, 11)},
      {wasm_i16x8_shuffle(up, up, 4, 12, 5, 13, 6, 14, 7, 15),
       wasm_i16x8_shuffle(down, down, 4, 12, 5, 13, 6, 14, 7, 15)},
      c);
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

// The bytes of `v` moved up `n` places, zeros shifted in (one byte
// alignment of the pair).
template <int n>
inline v128_t ShiftedUp(v128_t v) {
  const v128_t zero = wasm_i8x16_splat(0);
  return wasm_i8x16_shuffle(zero, v, 16 - n, 17 - n, 18 - n, 19 - n, 20 - n, 21 - n, 22 - n, 23 - n, 24 - n, 25 - n,
                            26 - n, 27 - n, 28 - n, 29 - n, 30 - n, 31 - n);
}

// Four groups (12 bytes at `in`, which must hold 16) with the frame's step
// tables; the row's first group holds absolute samples.
inline Pixels CompressedFour(const uint8_t* in, v128_t lumaSteps, v128_t chromaSteps, Run& run, bool rowStart,
                             const Constants& c) {
  const v128_t codes = wasm_v128_load(in);
  // Pixel k's luma code: the low nibbles of group bytes 0, 1, 2, then the
  // high nibble of byte 2, which a 32-bit shift brings down into byte 3.
  const v128_t lumaBytes = wasm_i8x16_swizzle(codes, c.lumaOrder);
  const v128_t lumaCodes = wasm_v128_or(wasm_v128_and(lumaBytes, c.lumaLowNibbles),
                                        wasm_v128_and(wasm_u32x4_shr(lumaBytes, 4), c.lumaHighNibble));
  // U codes in the high nibbles of the groups' bytes 0, V of bytes 1.
  const v128_t chromaBytes = wasm_i8x16_swizzle(codes, c.chromaOrder);
  v128_t luma = wasm_i8x16_swizzle(lumaSteps, lumaCodes);
  v128_t chroma = wasm_i8x16_swizzle(chromaSteps, wasm_v128_and(wasm_u16x8_shr(chromaBytes, 4), c.nibbles));
  if (rowStart) {
    // Y0, U and V as absolute top nibbles; the offset-128 chroma turned
    // two's complement by flipping its top bit (the sums, modulo 256,
    // carry the flip).
    luma = wasm_u8x16_replace_lane(luma, 0, static_cast<uint8_t>((in[0] & 0x0F) << 4));
    chroma = wasm_u8x16_replace_lane(chroma, 0, static_cast<uint8_t>((in[0] & 0xF0) ^ 0x80));
    chroma = wasm_u8x16_replace_lane(chroma, 4, static_cast<uint8_t>((in[1] & 0xF0) ^ 0x80));
    run = {wasm_i8x16_splat(0), wasm_i8x16_splat(0)};
  }
  // Sums, modulo 256, from where the row has got to: luma over all sixteen
  // pixels, the last luma added to the first, then prefix sums by shifts
  // of 1, 2, 4 and 8 bytes; chroma over the four groups of U and of V apart
  // (each in a 32-bit lane, within which shifts move bytes up), then the
  // last U and V, each spread over its lane by multiplying by 0x01010101.
  luma = wasm_i8x16_add(luma, wasm_i8x16_shuffle(run.luma, wasm_i8x16_splat(0), 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                 25, 26, 27, 28, 29, 30));
  luma = wasm_i8x16_add(luma, ShiftedUp<1>(luma));
  luma = wasm_i8x16_add(luma, ShiftedUp<2>(luma));
  luma = wasm_i8x16_add(luma, ShiftedUp<4>(luma));
  luma = wasm_i8x16_add(luma, ShiftedUp<8>(luma));
  chroma = wasm_i8x16_add(chroma, wasm_i32x4_shl(chroma, 8));
  chroma = wasm_i8x16_add(chroma, wasm_i32x4_shl(chroma, 16));
  chroma = wasm_i8x16_add(chroma, wasm_i32x4_mul(wasm_u32x4_shr(run.chroma, 24), c.bytesUp));
  run = {luma, chroma};
  return FourGroups(luma, chroma, c);
}

// --- Truncated and Packed ------------------------------------------------

constexpr unsigned kTruncatedReadBytes = 16;

// Truncated (bytes s0-s3): Y bits 7-3 in the low five bits of s1, s0, s3,
// s2; U bits 7-5 in s1 and 4-3 in s3, V likewise in s0 and s2. Shifts of
// 16-bit lanes stand in for byte shifts: the bits they carry across a byte
// land where nothing reads them, or are masked off.
inline Pixels TruncatedFour(const uint8_t* in, const Constants& c) {
  const v128_t s = wasm_v128_load(in);
  const v128_t luma = wasm_i16x8_shl(wasm_i8x16_shuffle(s, s, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14), 3);
  // Bytes s1 and s0 of the groups in 0-7, s3 and s2 in 8-15.
  const v128_t sides = wasm_i8x16_swizzle(s, c.truncatedSides);
  const v128_t low = wasm_i64x2_shuffle(sides, sides, 1, 1);
  const v128_t chroma =
      wasm_v128_or(wasm_v128_and(sides, c.chromaHigh), wasm_v128_and(wasm_u16x8_shr(low, 3), c.chromaLow));
  return FourGroups(luma, chroma, c);
}

// Four groups take 24 bytes; the two 16-byte loads read 28.
constexpr unsigned kPackedReadBytes = 28;

// Packed (bytes s0-s5): the luma of pixels 0 and 2 is bits 11-4 of s1:s0
// and s2:s5, of pixels 1 and 3 the bytes s3 and s4. U is s1 bits 7-6, s0
// bits 3-2, s2 bit 7; V is s1 bits 5-4, s0 bits 1-0, s2 bit 5.
inline Pixels PackedFour(const uint8_t* in, const Constants& c) {
  // Groups 0 and 1 in bytes 0-11 of `a`, groups 2 and 3 in bytes 0-11 of `b`.
  const v128_t a = wasm_v128_load(in);
  const v128_t b = wasm_v128_load(in + 12);
  // Each pixel's luma in the high byte of a 16-bit lane: s1:s0 and s2:s5
  // shifted up by four (multiplied by 16), s3 and s4 as they are.
  const auto lumaLanes = [&](v128_t groups) {
    return wasm_u16x8_shr(wasm_i16x8_mul(wasm_i8x16_swizzle(groups, c.packedLumaOrder), c.packedLumaShifts), 8);
  };
  const v128_t luma = wasm_u8x16_narrow_i16x8(lumaLanes(a), lumaLanes(b));
  // Bytes s0, s1 and s2 of the four groups in 32-bit lanes 0, 1 and 2, each
  // then repeated in U's lane and V's, where masks pick the bits and
  // multiples move them into place.
  const v128_t sides =
      wasm_v128_or(wasm_i8x16_swizzle(a, c.packedSidesFirst), wasm_i8x16_swizzle(b, c.packedSidesSecond));
  const v128_t s0 = wasm_i32x4_shuffle(sides, sides, 0, 0, 0, 0);
  const v128_t s1 = wasm_i32x4_shuffle(sides, sides, 1, 1, 1, 1);
  const v128_t s2 = wasm_i32x4_shuffle(sides, sides, 2, 2, 2, 2);
  const v128_t chroma =
      wasm_v128_or(wasm_v128_or(wasm_i16x8_mul(wasm_v128_and(s1, c.byte1Bits), c.byte1And2Shifts),
                                wasm_i16x8_mul(wasm_v128_and(s0, c.byte0Bits), c.byte0Shifts)),
                   wasm_u16x8_shr(wasm_i16x8_mul(wasm_v128_and(s2, c.byte2Bits), c.byte1And2Shifts), 4));
  return FourGroups(luma, chroma, c);
}

// A Truncated or Packed frame, one row at a time.
template <unsigned kGroupBytes, unsigned kReadBytes, Pixels (*kFour)(const uint8_t*, const Constants&)>
void DecodeRows(uint8_t* destination, const uint8_t* source, uint16_t width, uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  const size_t rowBytes = size_t{kGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  const Constants c;
  // Bitmap rows from the top down: the frame's stored rows in their order,
  // read forwards.
  for (size_t r = height; r-- > 0;) {
    DecodeRow<kGroupBytes, kReadBytes>(destination + r * stride, source + (height - 1 - r) * rowBytes, groups,
                                       (r + 1) * rowBytes, [&](const uint8_t* in, uint32_t) { return kFour(in, c); });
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
  const Constants c;
  // Stored rows run top-down, the bitmap bottom-up; read forwards.
  for (size_t r = height; r-- > 0;) {
    Run run{};
    DecodeRow<kCompressedGroupBytes, kCompressedReadBytes>(
        destination + r * stride, rows + (height - 1 - r) * rowBytes, groups, (r + 1) * rowBytes,
        [&](const uint8_t* in, uint32_t g) { return CompressedFour(in, lumaSteps, chromaSteps, run, g == 0, c); });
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
