// The decompression messages and sequences, through the caller side.
#include <cstring>

#include "codec/whole_frame.h"
#include "codec/yuv_to_rgb_tables.h"
#include "tests/driver/driver_fixture.h"

namespace {

using enum FormatVariant;

// Checks the driver's decompression messages against the codec core called directly. Small
// builders make the input and output headers and a synthetic frame; CoreBitmap decodes that frame
// with the plain routines, and the tests compare the result byte for byte with what ICDecompress
// leaves in the caller's bitmap. Other tests follow the begin and end count, the global blocks
// behind the conversion table and the buffer, and two instances using them at once. Refused calls
// are checked by their error code and, where a bitmap is passed, by its prefill staying intact.
constexpr DWORD kZyuv = mmioFOURCC('z', 'y', 'u', 'v');
constexpr DWORD kZuda = mmioFOURCC('Z', 'U', 'D', 'A');

// The bit count selects the frame variant: the tests pair 16 with Compressed, 17 with Truncated
// and 21 with Packed. biSizeImage stays 0, which the driver accepts as a size not stated.
BITMAPINFOHEADER ZyuvFormat(LONG width, LONG height, WORD bitCount, DWORD fourcc = kZyuv) {
  return {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, fourcc, 0, 0, 0, 0, 0};
}

// Positive height, 16 bits and BI_RGB together form the output layout the queries accept; the
// tests break one of these at a time.
BITMAPINFOHEADER RgbFormat(LONG width, LONG height) {
  return {sizeof(BITMAPINFOHEADER), width, height, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
}

// Byte i is i * 29 + (i >> 3) modulo 256, so byte 10 is 290 + 1 = 291, stored as 35. In a
// Compressed frame the delta steps replace the pattern at bytes 16 to 31 and again at 32 to 47, so
// such a frame must hold at least 48 bytes.
std::vector<uint8_t> FrameBytes(FormatVariant variant, uint16_t width, uint16_t height) {
  std::vector<uint8_t> frame(FrameBytesOccupied(variant, width, height));
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 29 + (i >> 3));
  if (variant == Compressed) {
    for (int i = 0; i < 16; ++i) {
      frame[16 + i] = static_cast<uint8_t>(deltaSteps[i]);
      frame[32 + i] = static_cast<uint8_t>(deltaSteps[i]);
    }
  }
  return frame;
}

// What the codec's plain routines decode from this frame into a bitmap
// pre-filled with 0x88.
std::vector<uint8_t> CoreBitmap(FormatVariant variant, const std::vector<uint8_t>& frame, uint16_t width,
                                uint16_t height) {
  std::vector<uint16_t> table(kYuvToRgbEntries);
  FillYuvToRgbTable(table.data());
  // The fill must equal the one the tests give the driver's bitmap: bytes that neither decoder
  // writes then compare equal, and a stray write by only one of them shows.
  std::vector<uint8_t> bitmap(BitmapStride16(width) * height, 0x88);
  // Halving the byte count drops an odd byte; the extra word makes room for it.
  std::vector<uint16_t> words(UnpackBytes(width, height) / 2 + 1);
  DecodeFrame(variant, frame.data(), width, height, table.data(), words.data(), bitmap.data(), PlainRoutines());
  return bitmap;
}

TEST_F(DriverTest, DecompressQueryTakesBothFourccsAndOnlySixteenBitRgbOut) {
  vfw::Compressor* ic = OpenCodec();
  const BITMAPINFOHEADER in = ZyuvFormat(320, 240, 16);
  const auto query = [&](BITMAPINFOHEADER input, const BITMAPINFOHEADER* output) {
    return vfw::ICDecompressQuery(ic, &input, output);
  };
  BITMAPINFOHEADER out = RgbFormat(320, 240);
  EXPECT_EQ(query(in, &out), ICERR_OK);
  EXPECT_EQ(query(ZyuvFormat(320, 240, 21, kZuda), &out), ICERR_OK);
  // A null output asks about the input alone. A bit count of 24 passes here, although ICDecompress
  // draws nothing for such a frame.
  EXPECT_EQ(query(ZyuvFormat(320, 240, 24), nullptr), ICERR_OK);
  EXPECT_EQ(query(ZyuvFormat(320, 240, 16, BI_RGB), nullptr), ICERR_BADFORMAT);
  EXPECT_EQ(vfw::ICDecompressQuery(ic, nullptr, nullptr), ICERR_BADFORMAT);
  const struct {
    const char* what;
    void (*change)(BITMAPINFOHEADER&);
  } refused[] = {
      {"24-bit", [](BITMAPINFOHEADER& h) { h.biBitCount = 24; }},
      {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = kZyuv; }},
      {"flipped", [](BITMAPINFOHEADER& h) { h.biHeight = -240; }},
      {"narrower", [](BITMAPINFOHEADER& h) { h.biWidth = 316; }},
  };
  // Each case changes one field in a copy of the header accepted above, so the refusal can only
  // come from that field.
  for (const auto& r : refused) {
    BITMAPINFOHEADER changed = out;
    r.change(changed);
    EXPECT_EQ(query(in, &changed), ICERR_BADFORMAT) << r.what;
  }
  vfw::ICClose(ic);
}

TEST_F(DriverTest, DecompressGetFormatRoundsTheWidthUpForTheImageSize) {
  vfw::Compressor* ic = OpenCodec();
  BITMAPINFOHEADER in = ZyuvFormat(320, 240, 16);
  EXPECT_EQ(vfw::ICDecompressGetFormatSize(ic, &in), 40);
  BITMAPINFOHEADER out;
  // The fill shows that the driver sets the fields checked below, rather than finding them already
  // right.
  std::memset(&out, 0x88, sizeof out);
  EXPECT_EQ(vfw::ICDecompressGetFormat(ic, &in, &out), ICERR_OK);
  EXPECT_EQ(out.biBitCount, 16);
  EXPECT_EQ(out.biCompression, BI_RGB);
  EXPECT_EQ(out.biSizeImage, 153600u);
  EXPECT_EQ(out.biWidth, 320);
  in = ZyuvFormat(322, 10, 17);
  vfw::ICDecompressGetFormat(ic, &in, &out);
  // The width 322 is rounded up to 324 pixels; 324 * 2 bytes is 648 a row, and 10 rows make 6480.
  // Unrounded it would be 6440.
  EXPECT_EQ(out.biSizeImage, 6480u);
  EXPECT_EQ(vfw::ICDecompressQuery(ic, &in, &out), ICERR_OK);
  vfw::ICClose(ic);
}

// No begin is sent: the first frame starts the sequence, which then stays open while variant and
// size change from frame to frame. Widths 5, 6, 7 and 13 leave 1, 2, 3 and 1 pixels beyond a
// multiple of four.
TEST_F(DriverTest, EveryVariantDecodesLikeTheCoreAtEveryWidth) {
  vfw::Compressor* ic = OpenCodec();
  for (FormatVariant variant : kAllVariants) {
    for (uint16_t width :
         {uint16_t{4}, uint16_t{5}, uint16_t{6}, uint16_t{7}, uint16_t{8}, uint16_t{13}, uint16_t{320}}) {
      const uint16_t height = 3;
      BITMAPINFOHEADER in = ZyuvFormat(width, height, BitCountOfVariant(variant));
      BITMAPINFOHEADER out = RgbFormat(width, height);
      std::vector<uint8_t> frame = FrameBytes(variant, width, height);
      in.biSizeImage = static_cast<DWORD>(frame.size());
      std::vector<uint8_t> bitmap(BitmapStride16(width) * height, 0x88);
      ASSERT_EQ(vfw::ICDecompress(ic, 0, &in, frame.data(), &out, bitmap.data()), ICERR_OK);
      EXPECT_EQ(bitmap, CoreBitmap(variant, frame, width, height))
          << "variant " << int{VariantNumber(variant)} << " width " << width;
    }
  }
  // ICERR_OK shows that the frames had opened a sequence, since an end while idle answers
  // ICERR_ERROR.
  EXPECT_EQ(vfw::ICDecompressEnd(ic), ICERR_OK);
  vfw::ICClose(ic);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

TEST_F(DriverTest, FramesThatCannotBeDecodedLeaveTheBitmapAlone) {
  vfw::Compressor* ic = OpenCodec();
  BITMAPINFOHEADER out = RgbFormat(8, 2);
  std::vector<uint8_t> frame = FrameBytes(Packed, 8, 2);
  std::vector<uint8_t> bitmap(BitmapStride16(8) * 2, 0x88);
  const std::vector<uint8_t> untouched = bitmap;
  // An input of 24 bits is answered with ICERR_OK but not drawn, so success alone does not mean
  // that pixels were written.
  BITMAPINFOHEADER odd = ZyuvFormat(8, 2, 24);
  EXPECT_EQ(vfw::ICDecompress(ic, 0, &odd, frame.data(), &out, bitmap.data()), ICERR_OK);
  BITMAPINFOHEADER packed = ZyuvFormat(8, 2, 21);
  EXPECT_EQ(vfw::ICDecompress(ic, ICDECOMPRESS_HURRYUP, &packed, frame.data(), &out, bitmap.data()), ICERR_OK);
  // A stated size one byte below what the variant occupies is refused.
  packed.biSizeImage = static_cast<DWORD>(frame.size() - 1);
  EXPECT_EQ(vfw::ICDecompress(ic, 0, &packed, frame.data(), &out, bitmap.data()), ICERR_BADFORMAT);
  // Back to 0, so that the next refusal comes from the 16-pixel output against the 8-pixel input
  // and not from the frame size.
  packed.biSizeImage = 0;
  BITMAPINFOHEADER larger = RgbFormat(16, 2);
  EXPECT_EQ(vfw::ICDecompress(ic, 0, &packed, frame.data(), &larger, bitmap.data()), ICERR_BADFORMAT);
  // Inside the running sequence: no input header, no record.
  EXPECT_EQ(vfw::ICDecompress(ic, 0, nullptr, frame.data(), &out, bitmap.data()), ICERR_BADFORMAT);
  EXPECT_EQ(vfw::ICSendMessage(ic, ICM_DECOMPRESS, 0, 0), ICERR_BADPARAM);
  EXPECT_EQ(bitmap, untouched);
  vfw::ICClose(ic);
}

// A caller that has begun a sequence may pass no output header with a
// frame. A Compressed frame is decoded at the input's size; Truncated and
// Packed frames are converted at the output's size, so they are refused.
// Every other message answers without the header it does not need.
TEST_F(DriverTest, ANullOutputHeaderDecodesCompressedAndRefusesTheOthers) {
  const struct {
    FormatVariant variant;
    LRESULT result;
  } cases[] = {{Compressed, ICERR_OK}, {Truncated, ICERR_BADPARAM}, {Packed, ICERR_BADPARAM}};
  for (const auto& c : cases) {
    // When idle, ICDecompress has to start the sequence itself, also without an output header; the
    // answer must be the same either way.
    for (const bool begun : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "variant " << int{VariantNumber(c.variant)}
                                        << (begun ? ", begun" : ", idle"));
      vfw::Compressor* ic = OpenCodec();
      BITMAPINFOHEADER in = ZyuvFormat(13, 3, BitCountOfVariant(c.variant));
      EXPECT_EQ(vfw::ICDecompressQuery(ic, &in, nullptr), ICERR_OK);
      EXPECT_EQ(vfw::ICDecompressGetFormatSize(ic, &in), 40);
      if (begun) {
        ASSERT_EQ(vfw::ICDecompressBegin(ic, &in, nullptr), ICERR_OK);
      }
      std::vector<uint8_t> frame = FrameBytes(c.variant, 13, 3);
      std::vector<uint8_t> bitmap(BitmapStride16(13) * 3, 0x88);
      const std::vector<uint8_t> untouched = bitmap;
      EXPECT_EQ(vfw::ICDecompress(ic, 0, &in, frame.data(), nullptr, bitmap.data()), c.result);
      EXPECT_EQ(bitmap, c.result == ICERR_OK ? CoreBitmap(c.variant, frame, 13, 3) : untouched);
      // This holds for the refused frames too: with no begin sent, a frame answered with
      // ICERR_BADPARAM still leaves a sequence open that needs its end.
      EXPECT_EQ(vfw::ICDecompressEnd(ic), ICERR_OK);
      vfw::ICClose(ic);
    }
  }
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

// Begins are counted: the depth goes 0, 1, 2, 1, 0, and the two blocks are allocated once and
// freed only by the end that brings it back to 0.
TEST_F(DriverTest, DecompressSequencesNestAndEndIdleIsAnError) {
  vfw::Compressor* ic = OpenCodec();
  BITMAPINFOHEADER in = ZyuvFormat(16, 4, 16);
  BITMAPINFOHEADER out = RgbFormat(16, 4);
  EXPECT_EQ(vfw::ICDecompressEnd(ic), ICERR_ERROR);
  EXPECT_EQ(vfw::ICDecompressBegin(ic, &in, &out), ICERR_OK);
  EXPECT_EQ(vfw::ICDecompressBegin(ic, &in, &out), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 2u);  // table and buffer
  EXPECT_EQ(vfw::ICDecompressEnd(ic), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 2u);
  EXPECT_EQ(vfw::ICDecompressEnd(ic), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
  // A refused begin must not raise the count, so the end after it finds the instance idle.
  BITMAPINFOHEADER flipped = RgbFormat(16, -4);
  EXPECT_EQ(vfw::ICDecompressBegin(ic, &in, &flipped), ICERR_BADFORMAT);
  EXPECT_EQ(vfw::ICDecompressEnd(ic), ICERR_ERROR);
  vfw::ICClose(ic);
}

// The blocks are shared between instances while the sequences are not. The end of a frees them
// although b is still in its sequence, so a frame must check for them each time instead of relying
// on its begin.
TEST_F(DriverTest, AnotherInstancesEndReleasesTheSharedTableAndTheNextFrameRebuildsIt) {
  vfw::Compressor* a = OpenCodec();
  vfw::Compressor* b = OpenCodec();
  BITMAPINFOHEADER smallIn = ZyuvFormat(8, 2, 17), smallOut = RgbFormat(8, 2);
  BITMAPINFOHEADER largeIn = ZyuvFormat(64, 16, 17), largeOut = RgbFormat(64, 16);
  ASSERT_EQ(vfw::ICDecompressBegin(a, &smallIn, &smallOut), ICERR_OK);
  // b begins while a's smaller buffer exists: the frame must not overrun it.
  ASSERT_EQ(vfw::ICDecompressBegin(b, &largeIn, &largeOut), ICERR_OK);
  std::vector<uint8_t> frame = FrameBytes(Truncated, 64, 16);
  std::vector<uint8_t> bitmap(BitmapStride16(64) * 16, 0x88);
  ASSERT_EQ(vfw::ICDecompress(b, 0, &largeIn, frame.data(), &largeOut, bitmap.data()), ICERR_OK);
  EXPECT_EQ(bitmap, CoreBitmap(Truncated, frame, 64, 16));
  EXPECT_EQ(vfw::ICDecompressEnd(a), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
  // Wipes the first result; otherwise the second comparison would pass even if nothing were
  // decoded.
  std::fill(bitmap.begin(), bitmap.end(), 0x88);
  ASSERT_EQ(vfw::ICDecompress(b, 0, &largeIn, frame.data(), &largeOut, bitmap.data()), ICERR_OK);
  EXPECT_EQ(bitmap, CoreBitmap(Truncated, frame, 64, 16));
  vfw::ICClose(a);
  vfw::ICClose(b);
  // No end was sent for b, so closing has to release what its last frame rebuilt.
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

// The table is allocated before the buffer, and each failure has its own answer: ICERR_BADFORMAT
// for the table, ICERR_MEMORY for the buffer.
TEST_F(DriverTest, TableAndBufferFailuresGiveTheirOwnErrors) {
  vfw::Compressor* ic = OpenCodec();
  BITMAPINFOHEADER in = ZyuvFormat(16, 4, 16), out = RgbFormat(16, 4);
  hosted::FailGlobalAllocationAt(1);  // the table
  EXPECT_EQ(vfw::ICDecompressBegin(ic, &in, &out), ICERR_BADFORMAT);
  // The begin above failed, so this frame starts the sequence itself: its first allocation, the
  // table, succeeds and the second fails.
  hosted::FailGlobalAllocationAt(2);  // the buffer
  std::vector<uint8_t> frame = FrameBytes(Compressed, 16, 4);
  std::vector<uint8_t> bitmap(BitmapStride16(16) * 4, 0x88);
  EXPECT_EQ(vfw::ICDecompress(ic, 0, &in, frame.data(), &out, bitmap.data()), ICERR_MEMORY);
  // The same call succeeds once memory is available, so the failed attempt must leave nothing that
  // blocks a retry.
  EXPECT_EQ(vfw::ICDecompress(ic, 0, &in, frame.data(), &out, bitmap.data()), ICERR_OK);
  EXPECT_EQ(bitmap, CoreBitmap(Compressed, frame, 16, 4));
  vfw::ICClose(ic);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

}  // namespace
