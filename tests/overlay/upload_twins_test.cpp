// The uploads' vector twins against the plain routines: the word routines
// on sentinel-filled buffers, then whole frames on the simulated PC, where
// everything the board and the machine can see must be the same. And the
// bulk stores the uploads send their runs with, against single stores.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codec/rgb_upload_words.h"
#include "codec/rgb_upload_words_avx2.h"
#include "codec/routine_choice.h"
#include "codec/zyuv_upload_words.h"
#include "codec/zyuv_upload_words_avx2.h"
#include "driver/overlay/frame_upload.h"
#include "driver/overlay/translation_table.h"
#include "driver/overlay/upload_format.h"
#include "driver/overlay/upload_stream.h"
#include "tests/overlay/overlay_fixture.h"
#include "tests/support/twin_cases.h"

namespace overlay_test {
namespace {

using twin_cases::Fill;
using twin_cases::Guarded;
using twin_cases::Size;

constexpr WORD kPort = 0x2AD;
constexpr uint16_t kWordSentinel = 0x8888;

// The chroma nibble table as a zyuv sequence's uploadTable holds it, its
// unwritten words left as the sentinel.
std::vector<uint16_t> ChromaNibbleTable() {
  std::vector<uint16_t> table(32768, kWordSentinel);
  BITMAPINFOHEADER format{sizeof(BITMAPINFOHEADER), 4, 1, 1, kBitCountCompressed, kZyuv, 0, 0, 0, 0, 0};
  MakeTranslationTable(&format, table.data());
  return table;
}

#ifdef VAVIRAVE_AVX2_TWINS

// One word routine and its twin, over `height` runs of `width` units
// (pixels, or groups for zyuv), the runs' input back to back.
struct WordTwin {
  const char* name;
  unsigned unitBytes;
  unsigned wordsPerUnit;
  void (*plain)(uint16_t*, const uint8_t*, size_t, const uint16_t*);
  void (*fast)(uint16_t*, const uint8_t*, size_t, const uint16_t*);
};

template <GroupWords kWords>
void AsRun(uint16_t* words, const uint8_t* groups, size_t count, const uint16_t*) {
  kWords(words, groups, count);
}

TEST(UploadWordTwins, GiveThePlainWordsAndWriteNothingElse) {
  if (!ProcessorHasAvx2()) GTEST_SKIP() << "no vector twins on this processor";
  const WordTwin twins[] = {
      {"24 bits", 3, 1, Rgb24Words, Rgb24WordsAvx2},
      {"32 bits", 4, 1, Rgb32Words, Rgb32WordsAvx2},
      {"Truncated", kTruncatedGroupBytes, kPixelsPerGroup, AsRun<TruncatedWords>, AsRun<TruncatedWordsAvx2>},
      {"Packed", kPackedGroupBytes, kPixelsPerGroup, AsRun<PackedWords>, AsRun<PackedWordsAvx2>},
  };
  for (const WordTwin& twin : twins) {
    twin_cases::ForEveryCase(&twin, [&](const WordTwin& t, Size size, Fill fill, uint32_t seed) {
      const size_t runBytes = size_t{t.unitBytes} * size.width;
      const size_t runWords = size_t{t.wordsPerUnit} * size.width;
      // Exactly the runs' bytes, so that a read past the last is caught.
      const std::vector<uint8_t> input = twin_cases::Bytes(runBytes * size.height, fill, seed);
      Guarded plain(2 * runWords * size.height);
      Guarded fast(2 * runWords * size.height);
      for (size_t r = 0; r < size.height; ++r) {
        t.plain(plain.words() + r * runWords, input.data() + r * runBytes, size.width, nullptr);
        t.fast(fast.words() + r * runWords, input.data() + r * runBytes, size.width, nullptr);
      }
      twin_cases::ExpectSame(plain, fast, std::string(t.name) + " " + twin_cases::Name(size, fill));
    });
  }
}

TEST(UploadWordTwins, CompressedRunsCarryTheSameSamples) {
  if (!ProcessorHasAvx2()) GTEST_SKIP() << "no vector twins on this processor";
  const std::vector<uint16_t> table = ChromaNibbleTable();
  const int dummy = 0;
  twin_cases::ForEveryCase(&dummy, [&](int, Size size, Fill fill, uint32_t seed) {
    const std::string name = twin_cases::Name(size, fill);
    const size_t runBytes = size_t{kCompressedGroupBytes} * size.width;
    const size_t runWords = size_t{kPixelsPerGroup} * size.width;
    const std::vector<uint8_t> input = twin_cases::Bytes(runBytes * size.height, fill, seed);
    // Step tables from the case's bytes: odd chroma steps show whether bit 0
    // is cleared before every next sum.
    CompressedDeltas deltas;
    const std::vector<uint8_t> steps = twin_cases::Bytes(sizeof deltas, fill, seed + 1000);
    std::memcpy(&deltas, steps.data(), sizeof deltas);
    Guarded plain(2 * runWords * size.height);
    Guarded fast(2 * runWords * size.height);
    CompressedSamples plainSamples{};
    CompressedSamples fastSamples{};
    for (size_t r = 0; r < size.height; ++r) {
      const uint8_t* run = input.data() + r * runBytes;
      // Every other run starts a row; the rest go on from the one before.
      const bool rowStart = r % 2 == 0;
      if (rowStart) plainSamples = fastSamples = RowStartSamples(run);
      CompressedGroupWords(plain.words() + r * runWords, run, size.width, table.data(), deltas, plainSamples, rowStart);
      CompressedGroupWordsAvx2(fast.words() + r * runWords, run, size.width, table.data(), deltas, fastSamples,
                               rowStart);
      ASSERT_EQ(std::memcmp(&plainSamples, &fastSamples, sizeof plainSamples), 0) << name << ", run " << r;
    }
    twin_cases::ExpectSame(plain, fast, name);
  });
}

#endif  // VAVIRAVE_AVX2_TWINS

// Everything of the simulated PC that an upload can change.
struct Observed {
  std::vector<machine::WindowWrite> windowWrites;
  std::vector<std::string> events;
  std::vector<machine::MachineFault> faults;
  std::vector<uint16_t> frameBuffer;
  uint64_t wordsReceived = 0;
  uint64_t wordsDropped = 0;
  uint64_t wordsOverflowed = 0;
  uint64_t framesCompleted = 0;
  size_t streamPosition = 0;
  bool interruptsEnabled = false;
  uint8_t control = 0;
};

class UploadTwinsTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Fit();
    selector_ = MapFrameBufferWindow();
  }

  // A fresh board and trace: the window open (the zyuv uploads rely on Draw
  // for that) and a frame buffer of the sentinel.
  void Reset(uint32_t width4, uint32_t height, size_t streamPosition = 0, bool open = true) {
    pc_->trace.events.clear();
    pc_->trace.windowWrites.clear();
    pc_->faults.faults.clear();
    machine::Board& board = pc_->board;
    board.registers[21] = open ? 0x24 : 0x04;
    board.width4 = width4;
    board.height = height;
    board.frameBuffer.assign(std::min(size_t{width4} * height, machine::kBoardMemoryWords), kWordSentinel);
    board.streamPosition = streamPosition;
    board.wordsReceived = board.wordsDropped = board.wordsOverflowed = board.framesCompleted = 0;
  }

  Observed Observe() const {
    const machine::Board& b = pc_->board;
    return {pc_->trace.windowWrites, machine::Describe(pc_->trace.events),
            pc_->faults.faults,      b.frameBuffer,
            b.wordsReceived,         b.wordsDropped,
            b.wordsOverflowed,       b.framesCompleted,
            b.streamPosition,        pc_->cpu.interruptsEnabled,
            b.registers[21]};
  }

  uint16_t selector_ = 0;
};

// One frame of a draw sequence through one table of routines, the frame's
// format and bytes as Draw would pass them.
struct FrameCase {
  const char* name;
  uint16_t uploadFormat;
  DWORD compression;
  WORD bitCount;
};

TEST_F(UploadTwinsTest, WholeFramesReachTheBoardAndTheMachineAlike) {
  const CodecRoutines* fast = VectorRoutines();
  if (fast == nullptr) GTEST_SKIP() << "no vector twins on this processor";
  // The 8 and 16-bit uploads have no twins.
  const FrameCase cases[] = {
      {"Compressed", kUploadCompressed, kZyuv, kBitCountCompressed},
      {"Truncated", kUploadTruncated, kZyuv, kBitCountTruncated},
      {"Packed", kUploadPacked, kZyuv, kBitCountPacked},
      {"24 bits", kUploadRgb24, BI_RGB, 24},
      {"32 bits", kUploadRgb32, BI_RGB, 32},
  };
  std::vector<uint16_t> table(32768);
  uint32_t seed = 1;
  for (const Size size : twin_cases::Sizes()) {
    if (size.width == 1920) continue;  // the largest frame adds time, not cases
    for (const FrameCase& c : cases) {
      for (const Fill fill : twin_cases::kFills) {
        const std::string name = std::string(c.name) + " " + twin_cases::Name(size, fill);
        Frame frame(c.compression, c.bitCount, size.width, size.height);
        // Exactly the frame's bytes (one for a zyuv frame without groups).
        frame.data = twin_cases::Bytes(std::max<size_t>(frame.data.size(), 1), fill, seed++);
        frame.data.shrink_to_fit();
        if (c.uploadFormat == kUploadCompressed) {
          // A Compressed frame's header carries the step tables it is read with.
          std::memcpy(frame.data.data() + kLumaDeltasOffset, deltaSteps, sizeof deltaSteps);
          frame.data[kChromaDeltasOffset + 1] = 3;  // one odd step
        }
        table.assign(32768, kWordSentinel);
        MakeTranslationTable(frame.Header(), table.data());
        // A row longer than the picture takes zero words after it.
        const auto width4 = static_cast<uint16_t>((size.width + 5) & ~3);
        const UploadTarget target{{selector_, 0}, table.data(), kPort, width4};
        Reset(width4, size.height);
        UploadFrameWith(PlainRoutines(), c.uploadFormat, target, frame.Header(), frame.data.data());
        const Observed plain = Observe();
        Reset(width4, size.height);
        UploadFrameWith(*fast, c.uploadFormat, target, frame.Header(), frame.data.data());
        const Observed vector = Observe();
        ASSERT_FALSE(plain.windowWrites.empty()) << name;
        ASSERT_EQ(plain.windowWrites, vector.windowWrites) << name;
        ASSERT_EQ(plain.events, vector.events) << name;
        ASSERT_EQ(plain.faults, vector.faults) << name;
        ASSERT_EQ(plain.frameBuffer, vector.frameBuffer) << name;
        ASSERT_EQ(plain.wordsReceived, vector.wordsReceived) << name;
        ASSERT_EQ(plain.streamPosition, vector.streamPosition) << name;
        ASSERT_EQ(plain.interruptsEnabled, vector.interruptsEnabled) << name;
        ASSERT_EQ(plain.control, vector.control) << name;
      }
    }
  }
}

// The bulk stores against single stores of the same words to the same
// addresses: what reaches the board, where in its frame buffer, what is
// captured and every fault, also where only some of a group's offsets are
// inside the window, and where the board's stream wraps, overflows or drops.
TEST_F(UploadTwinsTest, BulkStoresActAsTheirSingleStores) {
  struct Case {
    const char* name;
    bool groups;
    bool knownSelector;
    WORD offset;
    size_t count;
    // The board: its geometry, where its stream stands and whether its window is open.
    uint32_t width4 = 64;
    uint32_t height = 64;
    size_t streamPosition = 0;
    bool open = true;
  };
  const Case cases[] = {
      {"run in the window", false, true, 0, 700},
      {"run of one word", false, true, 0, 1},
      {"run past the limit", false, true, 0x3FFF, 5},
      {"run through a bad selector", false, false, 0, 5},
      {"run over the end of the frame", false, true, 0, 9000, 64, 64, 4090},
      {"run from beyond the frame", false, true, 0, 10, 64, 64, 5000},
      {"run beyond the board's memory", false, true, 0, 700, 1024, 1024, machine::kBoardMemoryWords - 3},
      {"run into a closed window", false, true, 0, 700, 64, 64, 7, false},
      {"groups in the window", true, true, 0, 1030},
      {"groups of fewer than four words", true, true, 0, 3},
      {"groups whose last word is past the limit", true, true, 0x3FFA, 9},
      {"groups wholly past the limit", true, true, 0x4000, 6},
      {"groups through a bad selector", true, false, 0, 6},
      {"groups whose offsets wrap", true, true, 0xFFFC, 8},
      {"groups over the end of the frame", true, true, 0, 4100, 64, 64, 10},
      {"no words", true, true, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<WORD> words(c.count);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<WORD>(0x0100 + i);
    const FarAddress address{c.knownSelector ? selector_ : WORD{0x7777}, c.offset};
    Reset(c.width4, c.height, c.streamPosition, c.open);
    for (size_t i = 0; i < words.size(); ++i) {
      const auto step = static_cast<WORD>(c.groups ? 2 * (i % 4) : 0);
      StoreFarWord({address.selector, static_cast<WORD>(address.offset + step)}, words[i]);
    }
    const Observed single = Observe();
    Reset(c.width4, c.height, c.streamPosition, c.open);
    if (c.groups) {
      StoreFarWordGroups(address, words.data(), words.size());
    } else {
      StoreFarWords(address, words.data(), words.size());
    }
    const Observed bulk = Observe();
    EXPECT_EQ(single.windowWrites, bulk.windowWrites) << c.name;
    EXPECT_EQ(single.faults, bulk.faults) << c.name;
    EXPECT_EQ(single.frameBuffer, bulk.frameBuffer) << c.name;
    EXPECT_EQ(single.wordsReceived, bulk.wordsReceived) << c.name;
    EXPECT_EQ(single.wordsDropped, bulk.wordsDropped) << c.name;
    EXPECT_EQ(single.wordsOverflowed, bulk.wordsOverflowed) << c.name;
    EXPECT_EQ(single.framesCompleted, bulk.framesCompleted) << c.name;
    EXPECT_EQ(single.streamPosition, bulk.streamPosition) << c.name;
  }
  // Fill longer than one run of the zero buffer.
  Reset(64, 64);
  SendZeroWords({selector_, 0}, 2 * kRunWords + 3);
  EXPECT_EQ(Observe().windowWrites, std::vector<machine::WindowWrite>(2 * kRunWords + 3, {selector_, 0, 0}));
}

}  // namespace
}  // namespace overlay_test
