// WebAssembly SIMD twins of the frame decoders. A row goes in chunks of
// groups: plain code gathers each group's luma bytes and its two chroma
// samples (the Compressed running sums are serial), then vector code
// computes the table's entries for them, eight pixels at a time, two groups
// sharing a vector. Nothing is read or written outside the caller's
// buffers: the chunk lives on the stack, and a row's odd last group is
// stored as half a vector.
#include "codec/frame_decoders_wasm.h"

#ifdef VAVIRAVE_WASM_TWINS

#include <wasm_simd128.h>

#include <algorithm>
#include <cstddef>

#include "codec/compressed_rows.h"
#include "codec/frame_decoders.h"
#include "codec/yuv_to_rgb_wasm.h"
#include "codec/zyuv_formats.h"

namespace {

// Groups gathered before they are converted; a multiple of 8, as the
// chroma of eight groups is converted at once.
constexpr uint32_t kChunkGroups = 64;

// Each group's luma (bits 7-3 of each byte) and its chroma as two's
// complement (bits 7-3).
struct Chunk {
  uint8_t luma[kPixelsPerGroup * kChunkGroups];
  uint8_t u[kChunkGroups];
  uint8_t v[kChunkGroups];
};

// The terms of groups 2 x kPair and the next (lanes of eight groups' terms)
// spread to their pixels' lanes.
template <int kPair>
v128_t PairTerms(v128_t terms) {
  constexpr int a = 2 * kPair, b = 2 * kPair + 1;
  return wasm_i16x8_shuffle(terms, terms, a, a, a, a, b, b, b, b);
}

// The pixels of the chunk's first `count` groups to `out`.
void StoreChunk(uint8_t* out, const Chunk& chunk, uint32_t count) {
  using namespace yuv_to_rgb_wasm;
  for (uint32_t g = 0; g < count; g += 8) {
    const v128_t blue = ChromaTerm(SignedTop5(wasm_u16x8_load8x8(chunk.u + g)), kBlueFactor);
    const v128_t red = ChromaTerm(SignedTop5(wasm_u16x8_load8x8(chunk.v + g)), kRedFactor);
    const uint8_t* luma = chunk.luma + kPixelsPerGroup * g;
    const v128_t pixels[4] = {
        Rgb555FromTerms(wasm_u16x8_load8x8(luma), PairTerms<0>(blue), PairTerms<0>(red)),
        Rgb555FromTerms(wasm_u16x8_load8x8(luma + 8), PairTerms<1>(blue), PairTerms<1>(red)),
        Rgb555FromTerms(wasm_u16x8_load8x8(luma + 16), PairTerms<2>(blue), PairTerms<2>(red)),
        Rgb555FromTerms(wasm_u16x8_load8x8(luma + 24), PairTerms<3>(blue), PairTerms<3>(red)),
    };
    const uint32_t left = std::min(count - g, 8u);
    uint8_t* at = out + 2 * kPixelsPerGroup * g;
    for (uint32_t p = 0; 2 * p < left; ++p) {
      if (2 * p + 1 < left) {
        wasm_v128_store(at + 16 * p, pixels[p]);
      } else {
        wasm_v128_store64_lane(at + 16 * p, pixels[p], 0);
      }
    }
  }
}

// --- Compressed -----------------------------------------------------------

uint32_t High(uint8_t byte) { return uint32_t(byte) >> 4; }
uint32_t Low(uint8_t byte) { return uint32_t(byte) & 15u; }

void DecodeCompressedRow(uint8_t* out, const uint8_t* in, uint32_t groups, const CompressedDeltas& deltas,
                         Chunk& chunk) {
  CompressedSamples run = RowStartSamples(in);
  for (uint32_t start = 0; start < groups; start += kChunkGroups) {
    const uint32_t count = std::min(kChunkGroups, groups - start);
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* s = in + size_t{kCompressedGroupBytes} * (start + k);
      // A row's first group starts from its absolute samples.
      if (start + k != 0) {
        run.y = static_cast<uint8_t>(run.y + deltas.luma[Low(s[0])]);
        run.u = static_cast<uint8_t>(run.u + deltas.chroma[High(s[0])]);
        run.v = static_cast<uint8_t>(run.v + deltas.chroma[High(s[1])]);
      }
      uint8_t* luma = chunk.luma + kPixelsPerGroup * k;
      luma[0] = run.y;
      run.y = static_cast<uint8_t>(run.y + deltas.luma[Low(s[1])]);
      luma[1] = run.y;
      run.y = static_cast<uint8_t>(run.y + deltas.luma[Low(s[2])]);
      luma[2] = run.y;
      run.y = static_cast<uint8_t>(run.y + deltas.luma[High(s[2])]);
      luma[3] = run.y;
      // Offset-128 chroma: flipping the top bit gives the two's complement.
      chunk.u[k] = static_cast<uint8_t>(run.u ^ 0x80u);
      chunk.v[k] = static_cast<uint8_t>(run.v ^ 0x80u);
    }
    StoreChunk(out + 2 * kPixelsPerGroup * start, chunk, count);
  }
}

// --- Truncated and Packed ------------------------------------------------

// Truncated (bytes s0-s3): Y bits 7-3 in the low five bits of s1, s0, s3,
// s2; U bits 7-5 in s1 and 4-3 in s3, V likewise in s0 and s2.
void GatherTruncated(const uint8_t* s, Chunk& chunk, uint32_t k) {
  uint8_t* luma = chunk.luma + kPixelsPerGroup * k;
  luma[0] = static_cast<uint8_t>(s[1] << 3);
  luma[1] = static_cast<uint8_t>(s[0] << 3);
  luma[2] = static_cast<uint8_t>(s[3] << 3);
  luma[3] = static_cast<uint8_t>(s[2] << 3);
  chunk.u[k] = static_cast<uint8_t>((s[1] & 0xE0u) | (s[3] >> 3 & 0x18u));
  chunk.v[k] = static_cast<uint8_t>((s[0] & 0xE0u) | (s[2] >> 3 & 0x18u));
}

// Packed (bytes s0-s5): the luma of pixels 0 and 2 is bits 11-4 of s1:s0
// and s2:s5, of pixels 1 and 3 the bytes s3 and s4. U is s1 bits 7-6, s0
// bits 3-2, s2 bit 7; V is s1 bits 5-4, s0 bits 1-0, s2 bit 5.
void GatherPacked(const uint8_t* s, Chunk& chunk, uint32_t k) {
  uint8_t* luma = chunk.luma + kPixelsPerGroup * k;
  luma[0] = static_cast<uint8_t>(s[1] << 4 | s[0] >> 4);
  luma[1] = s[3];
  luma[2] = static_cast<uint8_t>(s[2] << 4 | s[5] >> 4);
  luma[3] = s[4];
  chunk.u[k] = static_cast<uint8_t>((s[1] & 0xC0u) | (s[0] & 0x0Cu) << 2 | (s[2] >> 4 & 0x08u));
  chunk.v[k] = static_cast<uint8_t>((s[1] & 0x30u) << 2 | (s[0] & 0x03u) << 4 | (s[2] >> 2 & 0x08u));
}

template <unsigned kGroupBytes, void (*kGather)(const uint8_t*, Chunk&, uint32_t)>
void DecodeRows(uint8_t* destination, const uint8_t* source, uint16_t width, uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  const size_t rowBytes = size_t{kGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  Chunk chunk{};
  // Bitmap rows from the top down: the frame's stored rows in their order,
  // read forwards.
  for (size_t r = height; r-- > 0;) {
    uint8_t* out = destination + r * stride;
    const uint8_t* in = source + (height - 1 - r) * rowBytes;
    for (uint32_t start = 0; start < groups; start += kChunkGroups) {
      const uint32_t count = std::min(kChunkGroups, groups - start);
      for (uint32_t k = 0; k < count; ++k) kGather(in + size_t{kGroupBytes} * (start + k), chunk, k);
      StoreChunk(out + 2 * kPixelsPerGroup * start, chunk, count);
    }
  }
}

}  // namespace

void DecodeCompressedFrameWasm(uint8_t* destination, const uint8_t* source, const uint16_t*, uint16_t width,
                               uint16_t height) {
  const uint32_t groups = width / kPixelsPerGroup;
  if (groups == 0 || height == 0) return;
  const CompressedDeltas deltas = DeltasOfFrame(source);
  const size_t rowBytes = size_t{kCompressedGroupBytes} * groups;
  const size_t stride = BitmapStride16(width);
  const uint8_t* rows = source + kCompressedHeaderBytes;
  Chunk chunk{};
  // Stored rows run top-down, the bitmap bottom-up; read forwards.
  for (size_t r = height; r-- > 0;) {
    DecodeCompressedRow(destination + r * stride, rows + (height - 1 - r) * rowBytes, groups, deltas, chunk);
  }
}

void DecodeTruncatedFrameWasm(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*,
                              uint16_t width, uint16_t height) {
  DecodeRows<kTruncatedGroupBytes, GatherTruncated>(destination, source, width, height);
}

void DecodePackedFrameWasm(uint8_t* destination, const uint8_t* source, uint16_t*, const uint16_t*,
                           uint16_t width, uint16_t height) {
  DecodeRows<kPackedGroupBytes, GatherPacked>(destination, source, width, height);
}

#endif  // VAVIRAVE_WASM_TWINS
