// A hosted system with the simulated PC attached and the driver installed as
// a draw handler, plus what the overlay tests read back: the machine's trace
// as short lines, and frames of every drawable format.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codec/zyuv_formats.h"
#include "driver/module/module_image.h"
#include "machine/machine.h"
#include "platform/hosted/simulated_pc/machine_bridge.h"
#include "tests/support/temp_windows_directory.h"
#include "vfw/icm.h"

namespace overlay_test {

constexpr DWORD kVids = mmioFOURCC('v', 'i', 'd', 's');
constexpr DWORD kZyuv = mmioFOURCC('z', 'y', 'u', 'v');
constexpr machine::Rect kClient{100, 50, 400, 300};  // the playback window's client area on the screen
constexpr uint8_t kSentinel = 0x88;

struct Destination {
  int16_t x, y, width, height;
};

// A frame and its format: RGB (bottom-up, padded rows, a colour table for
// 8 bits) or zyuv (unpadded rows of floor(W / 4) groups), filled with
// varied bytes.
struct Frame {
  struct Format {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } format{};
  std::vector<uint8_t> data;

  Frame(DWORD compression, WORD bitCount, LONG width, LONG height) {
    format.header = {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, compression, 0, 0, 0, 0, 0};
    const auto w = static_cast<uint16_t>(width & 0xFFFF);
    const auto h = static_cast<uint16_t>(height & 0xFFFF);
    FormatVariant variant;
    const bool zyuv = compression != BI_RGB && VariantOfBitCount(bitCount, variant);
    const size_t bytes = zyuv ? FrameBytesOccupied(variant, w, h) : ((size_t{w} * bitCount + 31) / 32) * 4 * h;
    data.resize(bytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 ^ i >> 3);
    for (int i = 0; i < 256; ++i)
      format.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    format.header.biSizeImage = static_cast<DWORD>(data.size());
  }
  BITMAPINFOHEADER* Header() { return &format.header; }
};

// One line per event worth a table: board calls with the fields that
// matter, register writes, and the arbiter's changes of owner.
inline std::string Step(const machine::TraceEvent& e) {
  char line[160];
  switch (e.kind) {
    case machine::TraceKind::RegisterWrite:
      std::snprintf(line, sizeof line, "reg %u = 0x%02X", unsigned{e.number}, e.value);
      return line;
    case machine::TraceKind::SetDrawInstance: std::snprintf(line, sizeof line, "owner 0x%X", e.value); return line;
    case machine::TraceKind::BoardCall: break;
    default: return "";
  }
  switch (e.number) {
    case kBoardOverlayGeometry: {
      const auto g = machine::BlockOf<OverlayGeometry>(e);
      const machine::Rect& s = g.screenRect;
      if (g.fieldMask == 8) {
        std::snprintf(line, sizeof line, "geometry 8 screen %d,%d,%d,%d", s.x, s.y, s.width, s.height);
      } else {
        const machine::Rect& a = g.frameRectA;
        const machine::Rect& src = g.sourceRect;
        std::snprintf(line, sizeof line, "geometry %u frame %d,%d%s source %d,%d,%d,%d screen %d,%d,%d,%d",
                      unsigned{g.fieldMask}, a.width, a.height, g.frameRectB == a ? "" : " (B differs)", src.x, src.y,
                      src.width, src.height, s.x, s.y, s.width, s.height);
      }
      return line;
    }
    case kBoardColourKey:
      std::snprintf(line, sizeof line, "key 0x%08X", KeyOf(machine::BlockOf<ColourKeyBlock>(e)));
      return line;
    case kBoardAfterDisplayOn:
    case kBoardFullScreen:
    case kBoardOverlayDisplay:
      std::snprintf(line, sizeof line, "board %u (%u)", unsigned{e.number}, unsigned{machine::BlockOf<uint16_t>(e)});
      return line;
    default: std::snprintf(line, sizeof line, "board %u", unsigned{e.number}); return line;
  }
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted::Reset();
    ASSERT_TRUE(windowsDirectory_.Make("vavirave-overlay"));
    ASSERT_TRUE(manager_.Install(kVaviraveModule));
  }

  void TearDown() override {
    for (vfw::Compressor* ic : opened_) vfw::ICClose(ic);
    opened_.clear();
    hosted::AttachMachine(nullptr);
    hosted::Reset();
    windowsDirectory_.Remove();
  }

  void WriteSystemIni(const std::string& text) { windowsDirectory_.Write("system.ini", text); }

  // A PC as described, with the playback window shown at kClient.
  machine::Machine& Fit(const machine::MachineDescription& description = {}) {
    hosted::AttachMachine(nullptr);
    pc_ = std::make_unique<machine::Machine>(description);
    hosted::AttachMachine(pc_.get());
    window_ = machine::AddWindow(*pc_, kClient, true);
    return *pc_;
  }
  // A selector onto the board's frame-buffer window, as Draw maps it, with
  // the trace recording what is written through it.
  uint16_t MapFrameBufferWindow() {
    const uint32_t address = pc_->description.board.memoryAddress;
    const machine::DpmiResult linear = machine::DpmiMapPhysicalAddress(*pc_, address, 0x3FFF);
    const uint16_t selector = machine::AllocSelector(*pc_, 0x0127);
    machine::SetSelectorBase(*pc_, selector, linear.value);
    machine::DpmiSetSegmentLimit(*pc_, selector, 0x3FFF);
    pc_->trace.recordWindowWrites = true;
    return selector;
  }
  machine::Machine& FitDisplay(machine::DisplayMode mode) {
    machine::MachineDescription description;
    description.display.mode = mode;
    return Fit(description);
  }

  // A draw handler whose identity for the arbiter is `tick`.
  vfw::Compressor* OpenDraw(DWORD tick = 1000) {
    hosted::SetTickCount(tick);
    vfw::Compressor* ic = vfw::ICOpen(manager_, kVids, kZyuv, ICMODE_DRAW);
    EXPECT_NE(ic, nullptr);
    if (ic != nullptr) opened_.push_back(ic);
    return ic;
  }
  void Close(vfw::Compressor* ic) {
    std::erase(opened_, ic);
    vfw::ICClose(ic);
  }

  // DrawBegin with the frame's size as source and destination at (10, 20)
  // of the window's client area, unless told otherwise.
  LRESULT Begin(vfw::Compressor* ic, Frame& frame, DWORD flags = 0, Destination d = {}) {
    const auto w = static_cast<int16_t>(frame.Header()->biWidth);
    const auto h = static_cast<int16_t>(frame.Header()->biHeight);
    if (d.width == 0) d = {10, 20, w, h};
    return vfw::ICDrawBegin(ic, flags, 0, window_, 0, d.x, d.y, d.width, d.height, frame.Header(), 0, 0, w, h, 1, 30);
  }
  LRESULT DrawFrame(vfw::Compressor* ic, Frame& frame, DWORD flags = 0) {
    return vfw::ICDraw(ic, flags, frame.Header(), frame.data.data(), static_cast<DWORD>(frame.data.size()), 0);
  }

  // The trace from `from` on, as the lines of Step, leaving out the rest.
  std::vector<std::string> Steps(size_t from = 0) const {
    std::vector<std::string> lines;
    for (size_t i = from; i < pc_->trace.events.size(); ++i) {
      std::string line = Step(pc_->trace.events[i]);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  size_t Mark() const { return pc_->trace.events.size(); }
  std::vector<uint16_t> BoardCalls(size_t from = 0) const {
    std::vector<uint16_t> codes;
    for (size_t i = from; i < pc_->trace.events.size(); ++i) {
      if (pc_->trace.events[i].kind == machine::TraceKind::BoardCall) codes.push_back(pc_->trace.events[i].number);
    }
    return codes;
  }
  // What the driver reports under ICM_GETINFO.
  DWORD InfoFlags(vfw::Compressor* ic) {
    ICINFO info{};
    vfw::ICGetInfo(ic, &info, sizeof info);
    return info.dwFlags;
  }

  test_support::TempWindowsDirectory windowsDirectory_;
  vfw::DriverManager manager_;
  std::unique_ptr<machine::Machine> pc_;
  HWND window_ = 0;
  std::vector<vfw::Compressor*> opened_;
};

}  // namespace overlay_test
