// The compression messages and sequences, through the caller side.
#include <algorithm>
#include <cstring>

#include "codec/whole_frame.h"
#include "tests/driver/driver_fixture.h"

namespace {

using enum FormatVariant;

// The tests send compression calls to the driver through the vfw functions and compare the frames
// with CoreFrame, which runs the codec's encoder directly on the same input. The usual path is
// UseVariant, OpenCodec, ProposedFormat, ICCompressBegin, CompressOne, ICCompressEnd and ICClose,
// with the variant set before the codec is opened. CompressOne fills its buffer with 0x88, so that
// bytes the driver left alone can be told from written ones. The hosted counters of global blocks
// follow the staging buffer, which instances share and which the last End, or closing, releases.
constexpr DWORD kZyuv = mmioFOURCC('z', 'y', 'u', 'v');

// What the codec's plain routines write for this input and variant.
std::vector<uint8_t> CoreFrame(RgbFrame& frame, FormatVariant variant) {
  const auto width = static_cast<uint16_t>(frame.Header()->biWidth);
  const auto height = static_cast<uint16_t>(frame.Header()->biHeight);
  // The vector is as long as the frame really occupies, so its size is also the index of the first
  // byte the driver must leave alone.
  std::vector<uint8_t> out(FrameBytesOccupied(variant, width, height));
  std::vector<uint8_t> staging(StagingBytes(width, height));
  const RgbInput input{frame.pixels.data(), frame.Header()->biBitCount, width, height,
                       reinterpret_cast<const uint8_t*>(frame.format.colours)};
  EncodeFrame(variant, input, width, staging.data(), out.data(), PlainRoutines());
  return out;
}

struct CompressResult {
  BITMAPINFOHEADER format;
  std::vector<uint8_t> bytes;
  DWORD ckid;
  DWORD flags;
  LRESULT result;
};

// The format is taken by value, so the driver's corrections land in the result's copy and the
// caller's header stays as it was for comparison.
CompressResult CompressOne(vfw::Compressor* ic, RgbFrame& frame, BITMAPINFOHEADER format) {
  const LRESULT size = vfw::ICCompressGetSize(ic, frame.Header(), &format);
  // The 64 bytes beyond the stated size give the checks for overruns room to look.
  CompressResult out{format, std::vector<uint8_t>(size + 64, 0x88), 0, 0, 0};
  out.result = vfw::ICCompress(ic, 0, &out.format, out.bytes.data(), frame.Header(), frame.pixels.data(), &out.ckid,
                               &out.flags, 0, 0, 0, nullptr, nullptr);
  return out;
}

BITMAPINFOHEADER ProposedFormat(vfw::Compressor* ic, RgbFrame& frame) {
  BITMAPINFOHEADER format{};
  EXPECT_EQ(vfw::ICCompressGetFormat(ic, frame.Header(), &format), ICERR_OK);
  return format;
}

TEST_F(DriverTest, ProposedFormatAndSizeFollowTheVariant) {
  const struct {
    int variant;
    WORD bitCount;
    // 320 by 240 is 76800 pixels: one byte each for variant 0, 12 bits each for variant 1, and for
    // variant 2 six bits each, which is 57600, plus 48 bytes. Variant 9 is out of range and is
    // expected to act as variant 2.
    DWORD size;
  } cases[] = {{0, 17, 76800}, {1, 21, 115200}, {2, 16, 57648}, {9, 16, 57648}};
  for (const auto& c : cases) {
    UseVariant(c.variant);
    vfw::Compressor* ic = OpenCodec();
    RgbFrame frame(320, 240, 24);
    EXPECT_EQ(vfw::ICCompressGetFormatSize(ic, frame.Header()), 40);
    const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
    EXPECT_EQ(format.biWidth, 320);
    EXPECT_EQ(format.biHeight, 240);
    EXPECT_EQ(format.biBitCount, c.bitCount) << c.variant;
    EXPECT_EQ(format.biCompression, kZyuv);
    EXPECT_EQ(format.biSizeImage, c.size) << c.variant;
    EXPECT_EQ(vfw::ICCompressGetSize(ic, frame.Header(), &format), static_cast<LRESULT>(c.size));
    // Asked before there is an output header: the size of the proposed format.
    EXPECT_EQ(vfw::ICCompressGetSize(ic, frame.Header(), nullptr), static_cast<LRESULT>(c.size)) << c.variant;
    EXPECT_EQ(vfw::ICCompressGetSize(ic, nullptr, nullptr), ICERR_BADFORMAT) << c.variant;
    EXPECT_EQ(vfw::ICCompressQuery(ic, frame.Header(), &format), ICERR_OK);
    // Width 322 is proposed as 320: the answer without a header is the proposed format's.
    RgbFrame odd(322, 2, 24);
    const BITMAPINFOHEADER oddFormat = ProposedFormat(ic, odd);
    EXPECT_EQ(vfw::ICCompressGetSize(ic, odd.Header(), nullptr), vfw::ICCompressGetSize(ic, odd.Header(), &oddFormat))
        << c.variant;
    vfw::ICClose(ic);
  }
}

TEST_F(DriverTest, PackedSizesNeverUnderstateTheFrame) {
  UseVariant(1);
  vfw::Compressor* ic = OpenCodec();
  RgbFrame small(4, 2, 24);
  BITMAPINFOHEADER format = ProposedFormat(ic, small);
  // Eight pixels of 12 bits fill 12 bytes; 16 is what two rows give when each 6-byte row is
  // rounded up to 8.
  EXPECT_EQ(vfw::ICCompressGetSize(ic, small.Header(), &format), 16);
  // Past 5458 pixels a 16-bit row size would wrap.
  BITMAPINFOHEADER wide = *small.Header();
  wide.biWidth = 6000;
  wide.biHeight = 1;
  // 6000 pixels of 12 bits are 72000 bits, more than a 16-bit number can hold, and 9000 bytes.
  // Callers size their buffer by this answer, so a larger one passes and a smaller one does not.
  EXPECT_GE(vfw::ICCompressGetSize(ic, &wide, &wide), static_cast<LRESULT>(FrameBytesOccupied(Packed, 6000, 1)));
  vfw::ICClose(ic);
}

TEST_F(DriverTest, QueryRefusesWhatTheEncodersCannotCode) {
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(320, 240, 24);
  BITMAPINFOHEADER good = ProposedFormat(ic, frame);
  // Each call changes a fresh copy of an accepted header, so a refusal comes from that change and
  // not from an earlier one.
  const auto withInput = [&](auto change) {
    BITMAPINFOHEADER input = *frame.Header();
    change(input);
    return vfw::ICCompressQuery(ic, &input, nullptr);
  };
  const auto withOutput = [&](auto change) {
    BITMAPINFOHEADER output = good;
    change(output);
    return vfw::ICCompressQuery(ic, frame.Header(), &output);
  };
  EXPECT_EQ(vfw::ICCompressQuery(ic, nullptr, nullptr), ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) { h.biBitCount = 32; }), ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) { h.biBitCount = 4; }), ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) {
              h.biBitCount = 16;
              h.biCompression = BI_BITFIELDS;
            }),
            ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) { h.biWidth = 3; }), ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) { h.biHeight = 0; }), ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) { h.biHeight = -240; }), ICERR_BADFORMAT);
  EXPECT_EQ(withInput([](auto& h) { h.biSize = 12; }), ICERR_BADFORMAT);
  // 4 by 1 is taken, which together with the refusals of width 3 and height 0 fixes the lower
  // limits.
  EXPECT_EQ(withInput([](auto& h) {
              h.biWidth = 4;
              h.biHeight = 1;
            }),
            ICERR_OK);
  EXPECT_EQ(withOutput([](auto& h) { h.biCompression = BI_RGB; }), ICERR_BADFORMAT);
  EXPECT_EQ(withOutput([](auto& h) { h.biBitCount = 24; }), ICERR_BADFORMAT);
  // 21 and 17 belong to two different variants, so at least one of them is not the variant in use.
  // Both pass, because ICCompress writes the true bit count into the header later.
  EXPECT_EQ(withOutput([](auto& h) { h.biBitCount = 21; }), ICERR_OK);
  EXPECT_EQ(withOutput([](auto& h) { h.biBitCount = 17; }), ICERR_OK);
  EXPECT_EQ(withOutput([](auto& h) { h.biHeight = 239; }), ICERR_BADFORMAT);
  vfw::ICClose(ic);

  // Width 322 is proposed as 320, and that pair is then refused.
  vfw::Compressor* ic2 = OpenCodec();
  RgbFrame odd(322, 8, 24);
  BITMAPINFOHEADER proposed = ProposedFormat(ic2, odd);
  EXPECT_EQ(proposed.biWidth, 320);
  EXPECT_EQ(vfw::ICCompressQuery(ic2, odd.Header(), &proposed), ICERR_BADFORMAT);
  EXPECT_EQ(vfw::ICCompressBegin(ic2, odd.Header(), &proposed), ICERR_BADFORMAT);
  vfw::ICClose(ic2);
}

TEST_F(DriverTest, EveryVariantAndDepthMatchesTheCoreByteForByte) {
  for (int variant = 0; variant < 3; ++variant) {
    UseVariant(variant);
    for (WORD depth : {WORD{8}, WORD{16}, WORD{24}}) {
      // These are multiples of 4, so the proposed width equals the frame's and Begin accepts the
      // pair; 322 would be proposed as 320 and refused.
      for (LONG width : {4, 16, 20, 320}) {
        vfw::Compressor* ic = OpenCodec();
        RgbFrame frame(width, 6, depth);
        const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
        ASSERT_EQ(vfw::ICCompressBegin(ic, frame.Header(), &format), ICERR_OK);
        CompressResult out = CompressOne(ic, frame, format);
        const std::vector<uint8_t> expected = CoreFrame(frame, static_cast<FormatVariant>(variant));
        ASSERT_EQ(out.result, ICERR_OK);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.bytes.begin()))
            << "variant " << variant << " depth " << depth << " width " << width;
        // Nothing past the frame.
        EXPECT_EQ(out.bytes[expected.size()], 0x88);
        // The chunk code has its two characters in the low half and zeros above; AVIIF_TWOCC in
        // the flags tells the caller so.
        EXPECT_EQ(out.ckid, mmioFOURCC('u', 'v', 0, 0));
        EXPECT_EQ(out.flags, AVIIF_KEYFRAME | AVIIF_TWOCC);
        EXPECT_EQ(out.format.biBitCount, BitCountOfVariant(static_cast<FormatVariant>(variant)));
        EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_OK);
        vfw::ICClose(ic);
        EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
      }
    }
  }
}

// Inside a sequence a frame of a depth the encoders do not take is read not
// at all, whatever its sizes say: it is answered as coded, with chunk code
// and flags, and the output stays as it was.
TEST_F(DriverTest, OtherDepthsInsideASequenceAreAnsweredAsCodedWithNothingWritten) {
  const struct {
    const char* what;
    WORD bitCount;
    LONG width;
    // A size of 1 is too small for the rows and would be refused for a 24-bit frame; here it must
    // make no difference.
    DWORD sizeImage;
  } cases[] = {
      {"32-bit", 32, 16, 0},
      {"32-bit, width 2", 32, 2, 0},
      {"32-bit, short image size", 32, 16, 1},
      {"4-bit, width 1", 4, 1, 0},
  };
  for (int variant = 0; variant < 3; ++variant) {
    UseVariant(variant);
    vfw::Compressor* ic = OpenCodec();
    RgbFrame begun(16, 4, 24);
    const BITMAPINFOHEADER format = ProposedFormat(ic, begun);
    ASSERT_EQ(vfw::ICCompressBegin(ic, begun.Header(), &format), ICERR_OK);
    for (const auto& c : cases) {
      RgbFrame frame(16, 4, 24);
      frame.Header()->biBitCount = c.bitCount;
      frame.Header()->biWidth = c.width;
      frame.Header()->biSizeImage = c.sizeImage;
      CompressResult out = CompressOne(ic, frame, format);
      EXPECT_EQ(out.result, ICERR_OK) << c.what << ", variant " << variant;
      EXPECT_EQ(out.ckid, mmioFOURCC('u', 'v', 0, 0)) << c.what;
      EXPECT_EQ(out.flags, AVIIF_KEYFRAME | AVIIF_TWOCC) << c.what;
      // As many 0x88 bytes as the buffer is long means that the fill is intact.
      EXPECT_EQ(std::count(out.bytes.begin(), out.bytes.end(), 0x88), static_cast<long>(out.bytes.size())) << c.what;
      EXPECT_EQ(std::memcmp(&out.format, &format, sizeof format), 0) << c.what;
    }
    // A frame that is coded needs the output header: it is written, and for
    // Truncated and Packed it gives the width.
    DWORD ckid = 0;
    EXPECT_EQ(vfw::ICCompress(ic, 0, nullptr, nullptr, begun.Header(), begun.pixels.data(), &ckid, nullptr, 0, 0, 0,
                              nullptr, nullptr),
              ICERR_BADPARAM);
    // With both headers missing the answer is ICERR_BADFORMAT, not the ICERR_BADPARAM above, so
    // the input header is judged first.
    EXPECT_EQ(vfw::ICCompress(ic, 0, nullptr, nullptr, nullptr, nullptr, &ckid, nullptr, 0, 0, 0, nullptr, nullptr),
              ICERR_BADFORMAT);
    EXPECT_EQ(vfw::ICSendMessage(ic, ICM_COMPRESS, 0, 0), ICERR_BADPARAM);
    EXPECT_EQ(ckid, 0u) << "nothing is reported for a frame refused";
    vfw::ICClose(ic);
  }
}

TEST_F(DriverTest, TheHeaderNamesTheVariantReallyWritten) {
  // A caller's header of another variant is corrected, not trusted.
  for (int variant = 0; variant < 3; ++variant) {
    UseVariant(variant);
    vfw::Compressor* ic = OpenCodec();
    RgbFrame frame(16, 4, 24);
    BITMAPINFOHEADER format = ProposedFormat(ic, frame);
    // The variants' bit counts are 17, 21 and 16, so 17 for variant 1 and 21 for the other two is
    // wrong in each round.
    format.biBitCount = variant == 1 ? 17 : 21;
    // No Begin comes before this, so the frame opens its sequence itself, and closing the codec
    // ends it.
    CompressResult out = CompressOne(ic, frame, format);
    EXPECT_EQ(out.format.biBitCount, BitCountOfVariant(static_cast<FormatVariant>(variant)));
    EXPECT_EQ(out.format.biSizeImage, StatedFrameSize(static_cast<FormatVariant>(variant), 16, 4));
    vfw::ICClose(ic);
  }
}

TEST_F(DriverTest, NestedBeginsShareOneBufferUntilTheLastEnd) {
  UseVariant(0);
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(64, 8, 24);
  const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
  // The count of open sequences goes 0, 1, 2, 1, 0 through the calls below: an End at 0 is an
  // error, the block appears with the first Begin, and it goes with the End that brings the count
  // back to 0.
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_ERROR);
  ASSERT_EQ(vfw::ICCompressBegin(ic, frame.Header(), &format), ICERR_OK);
  ASSERT_EQ(vfw::ICCompressBegin(ic, frame.Header(), &format), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 1u);
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 1u);
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_OK);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_ERROR);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, CompressedVariantAllocatesNothingAndCompressBeginsImplicitly) {
  UseVariant(2);
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(32, 8, 16);
  const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
  // The total of allocations is compared, not the live blocks, which would miss a block taken and
  // freed within the call.
  const uint64_t before = hosted::GlobalAllocationCount();
  ASSERT_EQ(CompressOne(ic, frame, format).result, ICERR_OK);
  EXPECT_EQ(hosted::GlobalAllocationCount(), before);
  // The implicit sequence stays open until its End.
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_OK);
  // The second End fails, which shows that the frame opened one sequence and no more.
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_ERROR);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, StagingBufferIsThereWheneverTheEncoderRuns) {
  UseVariant(1);
  vfw::Compressor* a = OpenCodec();
  vfw::Compressor* b = OpenCodec();
  RgbFrame small(16, 4, 24);
  RgbFrame large(64, 32, 24);
  const BITMAPINFOHEADER smallFormat = ProposedFormat(a, small);
  const BITMAPINFOHEADER largeFormat = ProposedFormat(b, large);
  ASSERT_EQ(vfw::ICCompressBegin(a, small.Header(), &smallFormat), ICERR_OK);
  // b's sequence finds a's smaller buffer.
  ASSERT_EQ(vfw::ICCompressBegin(b, large.Header(), &largeFormat), ICERR_OK);
  // The buffer was made for 16 by 4 pixels and this frame has 64 by 32, so the driver must have
  // enlarged or replaced it before encoding; at the old size the encoder would run past its end.
  CompressResult out = CompressOne(b, large, largeFormat);
  EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.begin() + FrameBytesOccupied(Packed, 64, 32),
                         CoreFrame(large, Packed).begin()));
  // a's last End releases the shared buffer under b's running sequence.
  EXPECT_EQ(vfw::ICCompressEnd(a), ICERR_OK);
  // No buffer is left at this point, so the frame itself has to make one before encoding.
  out = CompressOne(b, large, largeFormat);
  ASSERT_EQ(out.result, ICERR_OK);
  EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.begin() + FrameBytesOccupied(Packed, 64, 32),
                         CoreFrame(large, Packed).begin()));
  vfw::ICClose(a);
  // This instance has not called End, so closing it must release the buffer its last frame made.
  vfw::ICClose(b);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

TEST_F(DriverTest, AFailedAllocationIsReportedAndTheNextFrameRecovers) {
  UseVariant(0);
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(16, 4, 8);
  const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
  hosted::FailGlobalAllocationAt(1);
  EXPECT_EQ(vfw::ICCompressBegin(ic, frame.Header(), &format), ICERR_MEMORY);
  // The count stays raised; the frame makes the buffer itself.
  CompressResult out = CompressOne(ic, frame, format);
  ASSERT_EQ(out.result, ICERR_OK);
  // 64 is 16 by 4 pixels at one byte each, the whole Truncated frame.
  EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.begin() + 64, CoreFrame(frame, Truncated).begin()));
  // End has to succeed with the next allocation set to fail, so it may not depend on getting
  // memory.
  hosted::FailGlobalAllocationAt(1);
  EXPECT_EQ(vfw::ICCompressEnd(ic), ICERR_OK);
  vfw::ICClose(ic);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

TEST_F(DriverTest, AnInputSmallerThanItsRowsIsRefused) {
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(16, 4, 24);
  const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
  // Four rows of 16 pixels at 3 bytes are 192 bytes; 191 is one short and is refused, and the
  // exact 192 below passes.
  frame.Header()->biSizeImage = 16 * 3 * 4 - 1;
  EXPECT_EQ(CompressOne(ic, frame, format).result, ICERR_BADFORMAT);
  frame.Header()->biSizeImage = 16 * 3 * 4;
  EXPECT_EQ(CompressOne(ic, frame, format).result, ICERR_OK);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, CloseEndsEverySequenceAndFreesTheirBlocks) {
  UseVariant(0);
  vfw::Compressor* ic = OpenCodec();
  RgbFrame frame(16, 4, 24);
  const BITMAPINFOHEADER format = ProposedFormat(ic, frame);
  vfw::ICCompressBegin(ic, frame.Header(), &format);
  vfw::ICCompressBegin(ic, frame.Header(), &format);
  BITMAPINFOHEADER rgb = format;
  rgb.biCompression = BI_RGB;
  rgb.biBitCount = 16;
  BITMAPINFOHEADER zyuv = format;
  vfw::ICDecompressBegin(ic, &zyuv, &rgb);
  // The two compression Begins share one block, so the other two come from ICDecompressBegin.
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 3u);
  vfw::ICClose(ic);
  EXPECT_EQ(hosted::LiveGlobalBlocks(), 0u);
}

}  // namespace

namespace {

// A colour table shorter than 256 entries is never read past its end: the
// indices beyond it code as black.
TEST_F(DriverTest, AShortColourTableIsReadNoFurtherThanItsEntries) {
  for (int variant = 0; variant < 3; ++variant) {
    UseVariant(variant);
    vfw::Compressor* ic = OpenCodec();
    RgbFrame full(16, 2, 8);
    // Index 200 lies beyond the 16 entries of the short table, so the whole picture depends on how
    // missing entries are treated.
    std::fill(full.pixels.begin(), full.pixels.end(), uint8_t{200});
    // The copy is taken before the loop turns the full table black from entry 16 on. The first 16
    // entries stay equal, so both inputs should describe the same picture.
    RgbFrame shortTable = full;
    for (int i = 16; i < 256; ++i) full.format.colours[i] = {0, 0, 0, 0};
    // Only 16 entries belong to the header; heap memory right after them.
    const size_t bytes = sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD);
    // The vector ends with entry 15, at 40 + 16 * 4 = 104 bytes. Entry 200 would start at byte
    // 840, so a driver that looked it up would read foreign heap memory.
    std::vector<uint8_t> header(bytes);
    shortTable.format.header.biClrUsed = 16;
    std::memcpy(header.data(), &shortTable.format, bytes);
    auto* exact = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    BITMAPINFOHEADER format = ProposedFormat(ic, full);
    std::vector<uint8_t> a(static_cast<size_t>(vfw::ICCompressGetSize(ic, full.Header(), &format)));
    std::vector<uint8_t> b(a.size());
    // Each call gets its own copy of the output header, because the driver writes to it.
    BITMAPINFOHEADER formatA = format, formatB = format;
    ASSERT_EQ(vfw::ICCompress(ic, 0, &formatA, a.data(), full.Header(), full.pixels.data(), nullptr, nullptr, 0, 0, 0,
                              nullptr, nullptr),
              ICERR_OK);
    ASSERT_EQ(vfw::ICCompress(ic, 0, &formatB, b.data(), exact, full.pixels.data(), nullptr, nullptr, 0, 0, 0, nullptr,
                              nullptr),
              ICERR_OK);
    EXPECT_EQ(a, b) << "variant " << variant;
    vfw::ICClose(ic);
  }
}

}  // namespace
