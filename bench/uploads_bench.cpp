// The overlay board uploads, plain and vector side by side, on the simulated
// PC with the board's window mapped (the machine is set up once, outside the
// timed loops, and records nothing). Counters: Mpix_per_s, and x_memcpy, the
// speed against a memcpy of the words that reach the board.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "codec/routine_choice.h"
#include "codec/zyuv_formats.h"
#include "driver/overlay/frame_upload.h"
#include "driver/overlay/translation_table.h"
#include "driver/overlay/upload_format.h"
#include "machine/machine.h"
#include "platform/hosted/hosted_system.h"
#include "platform/hosted/simulated_pc/machine_bridge.h"

namespace {

constexpr WORD kPort = 0x2AD;

// The simulated PC, attached to the hosted platform for the rest of the
// process, with the board's window mapped.
struct BoardPc {
  machine::Machine pc;
  FarAddress window{};
};

BoardPc& Board() {
  static BoardPc board = [] {
    BoardPc b;
    b.pc.trace.enabled = false;
    b.pc.trace.recordWindowWrites = false;
    const machine::DpmiResult linear =
        machine::DpmiMapPhysicalAddress(b.pc, b.pc.description.board.memoryAddress, 0x3FFF);
    const uint16_t selector = machine::AllocSelector(b.pc, 0x0127);
    machine::SetSelectorBase(b.pc, selector, linear.value);
    machine::DpmiSetSegmentLimit(b.pc, selector, 0x3FFF);
    b.window = {selector, 0};
    return b;
  }();
  hosted::AttachMachine(&board.pc);
  return board;
}

// The board's frame as the overlay programming leaves it for a sequence:
// width4 x height words, the stream at the top-left.
FarAddress BoardWindow(uint16_t width4, uint16_t height) {
  machine::Board& board = Board().pc.board;
  board.width4 = width4;
  board.height = height;
  board.frameBuffer.assign(std::min(size_t{width4} * height, machine::kBoardMemoryWords), 0);
  board.streamPosition = 0;
  return Board().window;
}

// What Draw does before each upload: open the window (register 21 bit 5).
void OpenWindow() { Board().pc.board.registers[21] |= 0x20; }

// A frame of the upload format at the size, its format and its uploadTable.
struct UploadedFrame {
  BITMAPINFOHEADER format;
  RGBQUAD colours[256];
  std::vector<uint8_t> data;
  std::vector<uint16_t> table;
};

UploadedFrame MakeFrame(uint16_t uploadFormat, uint16_t width, uint16_t height) {
  UploadedFrame frame{};
  const bool zyuv = IsYuvUpload(uploadFormat);
  const auto bitCount =
      static_cast<WORD>(uploadFormat == kUploadCompressed ? kBitCountCompressed : uploadFormat - kUploadFormatBase);
  const DWORD compression = zyuv ? mmioFOURCC('z', 'y', 'u', 'v') : BI_RGB;
  frame.format = {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, compression, 0, 0, 0, 0, 0};
  if (zyuv) {
    FormatVariant variant = FormatVariant::Truncated;
    VariantOfBitCount(bitCount, variant);
    // Codes of a smooth picture with grain: the bytes of a 24-bit one.
    frame.data = TestDib(24, width, height).pixels;
    frame.data.resize(FrameBytesOccupied(variant, width, height));
    if (variant == FormatVariant::Compressed) {
      std::memcpy(frame.data.data() + kLumaDeltasOffset, deltaSteps, sizeof deltaSteps);
      std::memcpy(frame.data.data() + kChromaDeltasOffset, deltaSteps, sizeof deltaSteps);
    }
  } else {
    const Dib dib = TestDib(bitCount, width, height);
    frame.data = dib.pixels;
    std::memcpy(frame.colours, dib.colourTable.data(), sizeof frame.colours);
  }
  frame.table.assign(32768, 0);
  MakeTranslationTable(&frame.format, frame.table.data());
  return frame;
}

// Arguments: upload format, width, height, 1 for the vector twin.
void BM_Upload(benchmark::State& state) {
  const auto uploadFormat = static_cast<uint16_t>(state.range(0));
  const auto width = static_cast<uint16_t>(state.range(1));
  const auto height = static_cast<uint16_t>(state.range(2));
  const bool vector = state.range(3) != 0;
  if (vector && VectorRoutines() == nullptr) {
    state.SkipWithError("no vector twins on this processor");
    return;
  }
  const CodecRoutines& routines = vector ? *VectorRoutines() : PlainRoutines();
  const FarAddress window = BoardWindow(width, height);
  UploadedFrame frame = MakeFrame(uploadFormat, width, height);
  const UploadTarget target{window, frame.table.data(), kPort, width};
  RunBesidePeers(state,
                 [&] {
                   OpenWindow();
                   UploadFrameWith(routines, uploadFormat, target, &frame.format, frame.data.data());
                   benchmark::ClobberMemory();
                 },
                 {MemcpyPeer(size_t{width} * height * sizeof(uint16_t))});
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
}

void UploadArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"format", "w", "h", "vector"});
  for (const int64_t format :
       {kUploadCompressed, kUploadTruncated, kUploadPacked, kUploadRgb8, kUploadRgb16, kUploadRgb24, kUploadRgb32}) {
    for (const auto& [w, h] : {std::pair<int64_t, int64_t>{320, 240}, {640, 480}, {1920, 1080}}) {
      for (const int64_t vector : {0, 1}) b->Args({format, w, h, vector});
    }
  }
}

BENCHMARK(BM_Upload)->Apply(UploadArguments)->Unit(benchmark::kMicrosecond);

// The floor under every upload: a frame's words to the window with no
// conversion, one store per word (as the uploads once sent them) or in
// runs. Arguments: width, height, 1 for runs.
void BM_WindowStream(benchmark::State& state) {
  const auto width = static_cast<size_t>(state.range(0));
  const auto height = static_cast<size_t>(state.range(1));
  const bool runs = state.range(2) != 0;
  const FarAddress window = BoardWindow(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  const std::vector<WORD> row(width, 0x0123);
  RunBesidePeers(state,
                 [&] {
                   OpenWindow();
                   for (size_t r = 0; r < height; ++r) {
                     if (runs) {
                       StoreFarWords(window, row.data(), row.size());
                     } else {
                       for (const WORD word : row) StoreFarWord(window, word);
                     }
                   }
                   benchmark::ClobberMemory();
                 },
                 {MemcpyPeer(width * height * sizeof(WORD))});
  SetMillionsPerSecond(state, "Mpix_per_s", uint64_t{width} * height);
}
BENCHMARK(BM_WindowStream)
    ->ArgNames({"w", "h", "runs"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
