// The uploads' word streams into the frame-buffer window, and the table
// they read: the routines called directly on the simulated PC.
#include <algorithm>
#include <cstring>
#include <utility>

#include "codec/routine_choice.h"
#include "codec/yuv_to_rgb_tables.h"
#include "driver/overlay/frame_upload.h"
#include "driver/overlay/translation_table.h"
#include "driver/overlay/upload_format.h"
#include "tests/overlay/overlay_fixture.h"

namespace overlay_test {
namespace {

constexpr WORD kPort = 0x2AD;
// Prefilled into the table, so that entries MakeTranslationTable leaves alone can be told from
// written ones.
constexpr uint16_t kTableSentinel = 0x8888;

class UploadsTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Fit();
    // Mapping the window also turns on the recording of window writes, which Words and Offsets
    // depend on.
    window_ = {MapFrameBufferWindow(), 0};
    // 32768 words serve every use: one entry for each 15-bit pixel value, or 65536 bytes addressed
    // by a pair of chroma bytes.
    table_.assign(32768, kTableSentinel);
  }

  // The words in the order they were written, which is the order in which the board receives the
  // picture.
  std::vector<uint16_t> Words() const {
    std::vector<uint16_t> words;
    for (const machine::WindowWrite& w : pc_->trace.windowWrites) words.push_back(w.word);
    return words;
  }
  std::vector<uint32_t> Offsets() const {
    std::vector<uint32_t> offsets;
    for (const machine::WindowWrite& w : pc_->trace.windowWrites) offsets.push_back(w.offset);
    return offsets;
  }
  // One frame through the plain routines, as Draw sends it.
  static void Upload(uint16_t uploadFormat, const BITMAPINFOHEADER* format, const void* data, uint16_t width4,
                     const uint16_t* table, FarAddress window) {
    // The plain routines are named outright, so the results don't depend on the processor the
    // tests run on.
    UploadFrameWith(PlainRoutines(), uploadFormat, {window, table, kPort, width4}, format, data);
  }
  size_t Count(machine::TraceKind kind) const { return machine::EventsOf(pc_->trace, kind).size(); }

  // A zyuv frame of the given bytes: for Compressed, behind a header with
  // the standard delta tables.
  static std::vector<uint8_t> CompressedFrame(const std::vector<uint8_t>& rows) {
    CompressedFrameHeader header{};
    std::memcpy(header.magic, kCompressedMagic, sizeof header.magic);
    // Luma and chroma get the same steps; a test that needs them to differ patches the finished
    // frame.
    std::memcpy(header.lumaDeltas, deltaSteps, sizeof deltaSteps);
    std::memcpy(header.chromaDeltas, deltaSteps, sizeof deltaSteps);
    std::vector<uint8_t> frame(sizeof header + rows.size());
    std::memcpy(frame.data(), &header, sizeof header);
    std::copy(rows.begin(), rows.end(), frame.begin() + sizeof header);
    return frame;
  }
  static BITMAPINFOHEADER Format(DWORD compression, WORD bitCount, LONG width, LONG height) {
    return {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, compression, 0, 0, 0, 0, 0};
  }

  // Hides the fixture's window handle of the same name: Fit still sets that one, while the tests
  // here mean the far address.
  FarAddress window_{};
  std::vector<uint16_t> table_;
};

TEST_F(UploadsTest, TheZyuvVariantsReachTheBoardAsYuvWords) {
  BITMAPINFOHEADER format = Format(kZyuv, kBitCountCompressed, 8, 1);
  MakeTranslationTable(&format, table_.data());
  const std::vector<uint8_t> compressed = CompressedFrame({0x88, 0x80, 0xF0, 0x00, 0x00, 0x00});
  Upload(kUploadCompressed, &format, compressed.data(), 8, table_.data(), window_);
  // The low byte of a word is luma, the high byte holds chroma nibbles. Luma is carried from group
  // to group: the first ends at 0x82 and the second goes on with 0x84, a step of +2.
  EXPECT_EQ(Words(), (std::vector<uint16_t>{0x0A80, 0xA082, 0x0084, 0x0082, 0x0A84, 0xA086, 0x0088, 0x0A8A}));
  // Compressed sends every word to offset 0, while the other two variants step through 0, 2, 4 and
  // 6 within a group.
  EXPECT_EQ(Offsets(), std::vector<uint32_t>(8, 0));

  pc_->trace.windowWrites.clear();
  // The low bits of each byte, shifted up by three, are the luma: 0x08 gives 0x40. The extra 0x40
  // in the second byte is chroma and comes out as the 0x04 in the first word's high byte.
  const std::vector<uint8_t> truncated = {0x08, 0x48, 0x08, 0x08};
  format = Format(kZyuv, kBitCountTruncated, 4, 1);
  // Null is allowed for the table, as Truncated and Packed don't look anything up.
  Upload(kUploadTruncated, &format, truncated.data(), 4, nullptr, window_);
  EXPECT_EQ(Words(), (std::vector<uint16_t>{0x0440, 0x0040, 0x0040, 0x0040}));
  EXPECT_EQ(Offsets(), (std::vector<uint32_t>{0, 2, 4, 6}));

  pc_->trace.windowWrites.clear();
  // The same four pixels as the Truncated group above in six bytes, so the expected words are the
  // same.
  const std::vector<uint8_t> packed = {0x00, 0x44, 0x04, 0x40, 0x40, 0x00};
  format = Format(kZyuv, kBitCountPacked, 4, 1);
  Upload(kUploadPacked, &format, packed.data(), 4, nullptr, window_);
  EXPECT_EQ(Words(), (std::vector<uint16_t>{0x0440, 0x0040, 0x0040, 0x0040}));
  EXPECT_EQ(Offsets(), (std::vector<uint32_t>{0, 2, 4, 6}));
  // The events were never cleared, so this covers all three uploads. Opening the window is left to
  // the caller for zyuv frames, unlike RGB ones.
  EXPECT_EQ(Count(machine::TraceKind::PortWrite) + Count(machine::TraceKind::InterruptsOff), 0u)
      << "no register and no interrupt flag is touched";
}

TEST_F(UploadsTest, CompressedChromaIsCarriedWithBitZeroClear) {
  // Step 1 of the chroma deltas made odd: +3. U runs 0x80, 0x82, 0x84 when
  // each sum loses bit 0 before the next; 0x80, 0x82, 0x86 would show it
  // kept. V takes step 0 (+2) each group.
  std::vector<uint8_t> frame = CompressedFrame({0x88, 0x80, 0x00, 0x10, 0x00, 0x00, 0x10, 0x00, 0x00});
  frame[kChromaDeltasOffset + 1] = 3;
  BITMAPINFOHEADER format = Format(kZyuv, kBitCountCompressed, 12, 1);
  MakeTranslationTable(&format, table_.data());
  Upload(kUploadCompressed, &format, frame.data(), 12, table_.data(), window_);
  const std::vector<uint16_t> words = Words();
  ASSERT_EQ(words.size(), 12u);
  // One list serves U and V: U goes 0x80 + 3 = 0x83, cut to 0x82, then 0x85, cut to 0x84, while V
  // adds 2 each time and arrives at the same values.
  const uint8_t expected[] = {0x80, 0x82, 0x84};
  for (size_t group = 0; group < 3; ++group) {
    const uint16_t nibbles = ChromaNibbleWord(expected[group], expected[group]);
    // A group's chroma is spread over the high bytes of its four words: the first carries the top
    // nibble, the last the low byte. These two are enough to tell the sums apart.
    EXPECT_EQ(words[4 * group] >> 8, nibbles >> 12) << "group " << group;
    EXPECT_EQ(words[4 * group + 3] >> 8, nibbles & 0xFF) << "group " << group;
  }
}

TEST_F(UploadsTest, ZyuvRowsGoTopRowFirstAsRowsOfExactlyWidth4Words) {
  for (const FormatVariant variant : kAllVariants) {
    // Up to 13, so that each remainder of the width by 4 occurs, as do widths below 4, whose rows
    // hold no group at all.
    for (uint16_t width = 1; width <= 13; ++width) {
      SCOPED_TRACE(::testing::Message() << "variant " << int{VariantNumber(variant)} << ", width " << width);
      constexpr uint16_t kHeight = 3;
      const auto width4 = static_cast<uint16_t>((width + 3) & ~3);
      // Rounded down where width4 is rounded up. Width 13 gives 3 groups and a row of 16 words, so
      // pixels 12 to 15 are zero, including pixel 12, which lies inside the stated width.
      const uint32_t groups = width / 4;
      // Exactly the frame's bytes, so that a read past them is caught (one
      // for a frame without groups, whose data is still somewhere).
      std::vector<uint8_t> rows(std::max<size_t>(GroupBytes(variant) * groups * kHeight, 1));
      for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 29 + 7);
      // Only Compressed frames have a header in front of their rows.
      const std::vector<uint8_t> frame = variant == FormatVariant::Compressed ? CompressedFrame(rows) : rows;
      BITMAPINFOHEADER format = Format(kZyuv, BitCountOfVariant(variant), width, kHeight);
      MakeTranslationTable(&format, table_.data());
      pc_->trace.windowWrites.clear();
      Upload(UploadFormatOf(format), &format, frame.data(), width4, table_.data(), window_);
      const std::vector<uint16_t> words = Words();
      // Must stop the test on failure, as the loops below index by row and width4.
      ASSERT_EQ(words.size(), size_t{width4} * kHeight);
      for (size_t row = 0; row < kHeight; ++row) {
        for (size_t x = groups * 4; x < width4; ++x)
          EXPECT_EQ(words[row * width4 + x], 0) << "row " << row << ", pixel " << x << " is padding";
      }
    }
  }
}

TEST_F(UploadsTest, ZyuvRowsKeepTheirStoredOrder) {
  // Two rows of one Truncated group each: luma 0x08 and 0x10 in every pixel.
  const std::vector<uint8_t> frame = {0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02};
  const BITMAPINFOHEADER format = Format(kZyuv, kBitCountTruncated, 4, 2);
  Upload(kUploadTruncated, &format, frame.data(), 4, nullptr, window_);
  // The row stored first is sent first; an upload that flipped zyuv frames as it does RGB ones
  // would begin with 0x10.
  EXPECT_EQ(Words(), (std::vector<uint16_t>{0x08, 0x08, 0x08, 0x08, 0x10, 0x10, 0x10, 0x10}));
}

TEST_F(UploadsTest, RgbPixelsBecomeBoardRgbWords) {
  struct Case {
    const char* name;
    WORD bitCount;
    std::vector<uint8_t> pixel;
    uint16_t word;
  };
  // A board word is 0x0RGB, the top four bits of each colour. Pixels are stored blue first, so
  // 0x10, 0x80, 0xF0 become 0x0F81. Bit 15 of a 16-bit pixel has to be dropped before the lookup,
  // or 0x8000 would index past the table's 32768 entries.
  const Case cases[] = {
      {"palette entry 5", 8, {5}, 0x0F31},
      {"5-5-5 white", 16, {0xFF, 0x7F}, 0x0FFF},
      {"5-5-5 with bit 15", 16, {0x00, 0x80}, 0x0000},
      {"5-5-5 blue", 16, {0x1F, 0x00}, 0x000F},
      {"24 bits", 24, {0x10, 0x80, 0xF0}, 0x0F81},
      {"32 bits", 32, {0x10, 0x80, 0xF0, 0x77}, 0x0F81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame frame(BI_RGB, c.bitCount, 1, 1);
    // The fields are blue, green, red, so this entry becomes 0x0F31.
    frame.format.colours[5] = {0x12, 0x34, 0xFF, 0};
    // Zero stands for all 256 colours, so entry 5 is converted.
    frame.Header()->biClrUsed = 0;
    std::copy(c.pixel.begin(), c.pixel.end(), frame.data.begin());
    table_.assign(32768, kTableSentinel);
    MakeTranslationTable(frame.Header(), table_.data());
    pc_->trace.windowWrites.clear();
    switch (c.bitCount) {
      case 8: Upload(kUploadRgb8, frame.Header(), frame.data.data(), 4, table_.data(), window_); break;
      case 16: Upload(kUploadRgb16, frame.Header(), frame.data.data(), 4, table_.data(), window_); break;
      case 24: Upload(kUploadRgb24, frame.Header(), frame.data.data(), 4, nullptr, window_); break;
      default: Upload(kUploadRgb32, frame.Header(), frame.data.data(), 4, nullptr, window_); break;
    }
    // The single pixel is followed by three zero words that fill the row up to a width4 of 4.
    EXPECT_EQ(Words(), (std::vector<uint16_t>{c.word, 0, 0, 0}));
  }
}

TEST_F(UploadsTest, RgbRowsAreSentTopRowFirstWithTheWindowOpenAndInterruptsMasked) {
  // Not a multiple of 4 on purpose: each row is sent as 324 words, the last two of them fill.
  constexpr LONG kWidth = 322;
  constexpr LONG kHeight = 240;
  Frame frame(BI_RGB, 24, kWidth, kHeight);
  // Stored rows are padded to 4 bytes: 322 pixels take 966 bytes, so a row takes 968.
  const size_t stride = (kWidth * 3 + 3) & ~3;
  // RGB frames are stored bottom-up, so the last stored row is the top of the picture.
  frame.data[(kHeight - 1) * stride] = 0xF0;  // the top row's first pixel: blue
  // The window starts closed with another bit set, which has to survive: opening gives 0x24,
  // closing gives 0x04 again.
  pc_->board.registers[21] = 0x04;
  Upload(kUploadRgb24, frame.Header(), frame.data.data(), 324, nullptr, window_);
  const std::vector<uint16_t> words = Words();
  ASSERT_EQ(words.size(), size_t{324} * kHeight);
  EXPECT_EQ(words[0] & 0x000F, 0x000F) << "the top row comes first";
  for (size_t row = 0; row < kHeight; ++row) {
    EXPECT_EQ(words[row * 324 + 322], 0);
    EXPECT_EQ(words[row * 324 + 323], 0);
  }
  size_t open = 0;
  size_t closed = 0;
  for (const machine::TraceEvent& e : machine::EventsOf(pc_->trace, machine::TraceKind::PortWrite)) {
    // A 16-bit write carries the register number in its low byte and the value in its high byte:
    // 0x2415 is register 21 (0x15) set to 0x24. Narrower writes are not counted.
    if (e.width != 16) continue;
    open += e.value == 0x2415;
    closed += e.value == 0x0415;
  }
  // The window is opened and closed once for every row, with interrupts masked just as often, so
  // they are never held off for a whole frame.
  EXPECT_EQ(open, size_t{kHeight});
  EXPECT_EQ(closed, size_t{kHeight});
  EXPECT_EQ(Count(machine::TraceKind::InterruptsOff), size_t{kHeight});
  EXPECT_EQ(Count(machine::TraceKind::InterruptsOn), size_t{kHeight});
  EXPECT_EQ(Count(machine::TraceKind::RegisterRead), 1u) << "register 21 is read once per frame";
  EXPECT_TRUE(pc_->cpu.interruptsEnabled);
  EXPECT_EQ(pc_->board.registers[21], 0x04) << "the window is closed after the frame";
}

TEST_F(UploadsTest, RgbRowsShorterThanWidth4AreFilledAndNothingIsReadBeyondTheFrame) {
  for (const WORD bitCount : std::initializer_list<WORD>{8, 16, 24, 32}) {
    for (LONG width = 1; width <= 9; ++width) {
      SCOPED_TRACE(::testing::Message() << bitCount << " bits, width " << width);
      Frame frame(BI_RGB, bitCount, width, 3);
      // Drops spare capacity, so that a read past the last byte leaves the allocation and can be
      // noticed.
      frame.data.shrink_to_fit();
      // Does nothing for 24 and 32 bits, whose uploads below get a null table.
      MakeTranslationTable(frame.Header(), table_.data());
      pc_->trace.windowWrites.clear();
      const auto width4 = static_cast<uint16_t>((width + 3) & ~3);
      const void* data = frame.data.data();
      switch (bitCount) {
        case 8: Upload(kUploadRgb8, frame.Header(), data, width4, table_.data(), window_); break;
        case 16: Upload(kUploadRgb16, frame.Header(), data, width4, table_.data(), window_); break;
        case 24: Upload(kUploadRgb24, frame.Header(), data, width4, nullptr, window_); break;
        default: Upload(kUploadRgb32, frame.Header(), data, width4, nullptr, window_); break;
      }
      EXPECT_EQ(Words().size(), size_t{width4} * 3);
    }
  }
}

TEST_F(UploadsTest, NothingIsWrittenWithoutAPictureAWindowOrTheTableItNeeds) {
  // One 32-bit frame serves all formats, since none of these calls may get as far as reading it.
  Frame frame(BI_RGB, 32, 16, 4);
  const FarAddress none{0, 0};
  Upload(kUploadRgb8, frame.Header(), frame.data.data(), 16, nullptr, window_);
  Upload(kUploadRgb16, frame.Header(), frame.data.data(), 16, nullptr, window_);
  Upload(kUploadRgb24, frame.Header(), frame.data.data(), 16, nullptr, none);
  Upload(kUploadRgb32, nullptr, frame.data.data(), 16, nullptr, window_);
  Upload(kUploadRgb24, frame.Header(), nullptr, 16, nullptr, window_);
  Upload(kUploadCompressed, frame.Header(), frame.data.data(), 16, table_.data(), none);
  // Compressed is the one zyuv variant that is refused for a null table, as it looks its chroma up
  // there.
  Upload(kUploadCompressed, frame.Header(), frame.data.data(), 16, nullptr, window_);
  Upload(kUploadTruncated, frame.Header(), frame.data.data(), 16, nullptr, none);
  Upload(kUploadPacked, frame.Header(), frame.data.data(), 16, nullptr, none);
  // The passes try 0 x 16 and then 16 x 0, one empty dimension at a time.
  for (const LONG width : {0, 16}) {
    frame.Header()->biWidth = width;
    frame.Header()->biHeight = 16 - width;
    Upload(kUploadRgb24, frame.Header(), frame.data.data(), 16, nullptr, window_);
  }
  // A negative size: its low 16 bits would name rows far outside the frame.
  const uint16_t every[] = {kUploadRgb8,       kUploadRgb16,     kUploadRgb24, kUploadRgb32,
                            kUploadCompressed, kUploadTruncated, kUploadPacked};
  // Cut to 16 bits, a height of -4 would become 65532 rows, hence the sign must be checked on the
  // full value.
  for (const auto& [width, height] : {std::pair<LONG, LONG>{16, -4}, {-16, 4}}) {
    frame.Header()->biWidth = width;
    frame.Header()->biHeight = height;
    for (const uint16_t uploadFormat : every)
      Upload(uploadFormat, frame.Header(), frame.data.data(), 16, table_.data(), window_);
  }
  // The trace was never cleared, so this speaks for every call above, and mapping the window
  // leaves no events either.
  EXPECT_TRUE(pc_->trace.events.empty()) << "not even the register 21 pair";
  EXPECT_TRUE(pc_->trace.windowWrites.empty());

  frame.Header()->biWidth = 16;
  frame.Header()->biHeight = 4;
  // The counter-check: with a valid size the same frame and window do produce words, 16 x 4 = 64,
  // so the silence above came from the arguments.
  Upload(kUploadRgb24, frame.Header(), frame.data.data(), 16, nullptr, window_);
  EXPECT_EQ(Words().size(), 64u) << "24-bit frames need no table";
}

TEST_F(UploadsTest, TheTableHoldsWhatTheSequencesFormatNeeds) {
  Frame palette(BI_RGB, 8, 4, 1);
  struct Case {
    DWORD coloursUsed;
    size_t written;
  };
  // Zero means the full 256 entries, and counts above 256 are cut to 256, which keeps reads inside
  // the colour table.
  for (const Case c : {Case{0, 256}, Case{16, 16}, Case{300, 256}, Case{0xFFFF, 256}}) {
    SCOPED_TRACE(c.coloursUsed);
    table_.assign(32768, kTableSentinel);
    palette.Header()->biClrUsed = c.coloursUsed;
    MakeTranslationTable(palette.Header(), table_.data());
    for (size_t i = 0; i < 256; ++i) {
      const RGBQUAD q = palette.format.colours[i];
      const uint16_t expected =
          i < c.written ? static_cast<uint16_t>((q.rgbRed >> 4) << 8 | (q.rgbGreen >> 4) << 4 | q.rgbBlue >> 4)
                        : kTableSentinel;
      ASSERT_EQ(table_[i], expected) << "entry " << i;
    }
    EXPECT_EQ(table_[256], kTableSentinel);
    // The count actually used is stored back in the header, so 0, 300 and 0xFFFF all read 256
    // afterwards while 16 stays.
    EXPECT_EQ(palette.Header()->biClrUsed, c.coloursUsed == 16 ? 16u : 256u);
  }

  BITMAPINFOHEADER rgb555 = Format(BI_RGB, 16, 4, 1);
  MakeTranslationTable(&rgb555, table_.data());
  // Each 5-bit colour loses its lowest bit: blue 31 becomes 15, so 0x001F gives 0x000F and 0x7FFF
  // gives 0x0FFF.
  for (unsigned v = 0; v < 32768; ++v)
    ASSERT_EQ(table_[v], ((v >> 11 & 15) << 8 | (v >> 6 & 15) << 4 | (v >> 1 & 15))) << v;

  // The second code must give the same chroma table as the first.
  for (const DWORD fourcc : {kZyuv, mmioFOURCC('Z', 'U', 'D', 'A')}) {
    // Held as bytes because the chroma table is addressed by the byte offset V * 256 + U, not by
    // word index.
    std::vector<uint8_t> bytes(65536, kSentinel);
    BITMAPINFOHEADER yuv = Format(fourcc, kBitCountTruncated, 4, 1);
    MakeTranslationTable(&yuv, reinterpret_cast<uint16_t*>(bytes.data()));
    for (unsigned v = 0; v < 256; ++v) {
      for (unsigned u = 0; u < 256; ++u) {
        // Words sit at even U in rows of even V. An odd U would straddle two entries and an odd V
        // would hit an unwritten row, which is why carried chroma must have bit 0 clear.
        if (u % 2 == 0 && v % 2 == 0) {
          uint16_t word;
          std::memcpy(&word, &bytes[v * 256 + u], sizeof word);
          ASSERT_EQ(word, ChromaNibbleWord(static_cast<uint8_t>(u), static_cast<uint8_t>(v)));
        } else if (v % 2 == 1) {
          ASSERT_EQ(bytes[v * 256 + u], kSentinel) << "rows of odd V stay untouched";
        }
      }
    }
  }

  table_.assign(32768, kTableSentinel);
  BITMAPINFOHEADER rgb24 = Format(BI_RGB, 24, 4, 1);
  MakeTranslationTable(&rgb24, table_.data());
  // A 24-bit format leaves all 32768 entries untouched, in keeping with its upload, which takes no
  // table.
  EXPECT_EQ(table_, std::vector<uint16_t>(32768, kTableSentinel));
}

}  // namespace
}  // namespace overlay_test
