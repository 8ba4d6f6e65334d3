#include "tests/reliability/whole_run.h"

#include <gtest/gtest.h>

#include "codec/zyuv_formats.h"
#include "driver/module/module_image.h"
#include "machine/screenshot.h"
#include "platform/common/local_heap.h"
#include "platform/hosted/simulated_pc/machine_bridge.h"

namespace reliability {
namespace {

constexpr DWORD kVidc = mmioFOURCC('v', 'i', 'd', 'c');
constexpr DWORD kVids = mmioFOURCC('v', 'i', 'd', 's');
constexpr LONG kWidth = 64;
constexpr LONG kHeight = 16;
constexpr uint8_t kSentinel = 0x88;
constexpr size_t kSentinelTail = 16;  // bytes past each output that must stay untouched
constexpr DWORD kFirstTick = 5000;
// A small screen keeps the screenshots of every run cheap.
constexpr int16_t kScreenWidth = 160;
constexpr int16_t kScreenHeight = 120;
constexpr machine::Rect kClient{8, 8, 120, 80};
constexpr RECT kShownWindow{8, 8, 128, 88};
constexpr RECT kHiddenWindow{0, 0, 0, 0};
// The file every session starts from; the comment stands for the other
// lines that each save must keep.
constexpr char kStartingSettings[] = "; other drivers' lines stay\n[VAVIRAVE.DRV]\nCompression=1\nPlayback=0\n";

constexpr int kVersionControl = 200;
constexpr int kConfigureDialog = 200;
constexpr int kBoardPresentDialog = 300;
constexpr int kFirstVariantButton = 201;
constexpr int kOverlayButton = 102;
constexpr int kResourceControls[] = {302, 303, 301};  // port, interrupt, memory

const char* const kVariantNames[] = {"Truncated", "Packed", "Compressed"};

uint64_t HashBytes(uint64_t hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
  return hash;
}

std::string HashText(uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

constexpr uint64_t kHashStart = 14695981039346656037u;

std::string Hash(const std::vector<uint8_t>& bytes) {
  return HashText(HashBytes(kHashStart, bytes.data(), bytes.size()));
}

std::string ScreenHash(const machine::Machine& pc) {
  const machine::Image shot = machine::Screenshot(pc);
  uint64_t hash = kHashStart;
  for (const machine::Rgb8& p : shot.pixels) {
    const uint8_t channels[] = {p.red, p.green, p.blue};
    hash = HashBytes(hash, channels, sizeof channels);
  }
  return HashText(hash);
}

// The first error of a chain of calls; later calls are not made, as a
// program stops a sequence at its first error.
struct Chain {
  LRESULT result = ICERR_OK;
  void Then(const std::function<LRESULT()>& call) {
    if (result == ICERR_OK) result = call();
  }
};

// Two outputs, each followed by sentinel bytes: the hash of it all, and
// whether every sentinel byte is still there.
std::string Outputs(const std::vector<uint8_t>& buffer, size_t outputBytes) {
  bool untouched = true;
  for (size_t start = outputBytes; start < buffer.size(); start += outputBytes + kSentinelTail)
    for (size_t i = start; i < start + kSentinelTail && i < buffer.size(); ++i) untouched &= buffer[i] == kSentinel;
  return Hash(buffer) + (untouched ? ", tails untouched" : ", tails written");
}

}  // namespace

WholeRun::WholeRun(const machine::MachineDescription& board) : board_(board) {
  board_.display.width = kScreenWidth;
  board_.display.height = kScreenHeight;
  hosted::Reset();
  // Every session saves settings a few dozen times, each flushed to disk:
  // a memory file system, where there is one, keeps the sweeps fast.
  const std::filesystem::path memory = "/dev/shm";
  EXPECT_TRUE(windowsDirectory_.Make(
      "vavirave-reliability", std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path()));
  EXPECT_TRUE(manager_.Install(kVaviraveModule));
  rgbFormat_ = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  rgbPixels_.resize(static_cast<size_t>(kWidth * kHeight * 3));
  for (size_t i = 0; i < rgbPixels_.size(); ++i)
    rgbPixels_[i] = static_cast<uint8_t>((i * 37 + (i / (kWidth * 3)) * 11) ^ (i >> 5));
  rgbFormat_.biSizeImage = static_cast<DWORD>(rgbPixels_.size());

  hosted::SetDialogUser([this](hosted::DialogSession& d) {
    shown_ = "dialog " + std::to_string(d.TemplateId()) + " " + d.Text(kVersionControl);
    if (d.TemplateId() == kBoardPresentDialog) {
      for (const int control : kResourceControls) shown_ += ", " + d.Text(control);
      EXPECT_TRUE(d.Click(kOverlayButton));
    } else if (d.TemplateId() == kConfigureDialog) {
      d.Click(kFirstVariantButton + variantToChoose_);
    }
    // While a dialog runs, the module's data segment is the current one.
    shown_ += ", heap " + std::to_string(LocalHeapBytesInUse());
    d.Click(IDOK);
  });
  hosted::SetMessageBoxHandler([this](HWND, const char* text, const char*, UINT) {
    shown_ = std::string(text) + ", heap " + std::to_string(LocalHeapBytesInUse());
    return IDOK;
  });
  PrepareFrames();
}

WholeRun::~WholeRun() {
  hosted::AttachMachine(nullptr);
  hosted::Reset();
}

// One frame of each variant from the driver itself, for the decompression
// and drawing steps, so that they do not depend on a compression step that
// a fault has failed.
void WholeRun::PrepareFrames() {
  for (int variant = 0; variant < 3; ++variant) {
    windowsDirectory_.Write("system.ini", "[VAVIRAVE.DRV]\nCompression=" + std::to_string(variant) + "\n");
    vfw::Compressor* ic = vfw::ICOpen(manager_, kVidc, kFourccZyuv, ICMODE_COMPRESS);
    ASSERT_NE(ic, nullptr);
    BITMAPINFOHEADER& format = zyuvFormats_[variant];
    ASSERT_EQ(vfw::ICCompressGetFormat(ic, &rgbFormat_, &format), ICERR_OK);
    zyuvFrames_[variant].resize(format.biSizeImage);
    DWORD ckid = 0, flags = 0;
    EXPECT_EQ(vfw::ICCompress(ic, 0, &format, zyuvFrames_[variant].data(), &rgbFormat_, rgbPixels_.data(), &ckid,
                              &flags, 0, 0, 0, nullptr, nullptr),
              ICERR_OK);
    vfw::ICClose(ic);
  }
}

vfw::Compressor* WholeRun::Open(DWORD type) {
  // Each instance its own identity for the arbiter, the same in every run.
  hosted::SetTickCount(nextTick_++);
  return vfw::ICOpen(manager_, type, kFourccZyuv, type == kVids ? ICMODE_DRAW : ICMODE_COMPRESS);
}

Holdings WholeRun::Held() {
  Holdings held{hosted::LiveGlobalBlocks(), machine::CountLive(*pc_), pc_->faults.faults.size(), 0};
  const uint16_t port = pc_->description.board.port;
  for (const machine::TraceEvent& e : pc_->trace.events) {
    const bool access = e.kind == machine::TraceKind::PortWrite || e.kind == machine::TraceKind::PortRead;
    if (access && e.number != port && e.number != port + 1) ++held.foreignPorts;
  }
  pc_->trace.events.clear();
  return held;
}

Session WholeRun::RunSession(const Arming& arming) {
  hosted::AttachMachine(nullptr);
  pc_ = std::make_unique<machine::Machine>(board_);
  hosted::AttachMachine(pc_.get());
  window_ = machine::AddWindow(*pc_, kClient, true);
  windowsDirectory_.Write("system.ini", kStartingSettings);

  Session session;
  arming.arm(*pc_);
  // A configuration-only open holds the module loaded across both runs.
  vfw::DriverOpen* anchor = manager_.OpenDriver(manager_.Installed().front(), 0);
  if (anchor == nullptr) {
    ADD_FAILURE() << "the module did not load";
    arming.disarm(*pc_);
    return session;
  }
  session.first = Run();
  arming.disarm(*pc_);
  session.afterFirst = Held();
  session.next = Run();
  session.afterNext = Held();
  manager_.CloseDriver(anchor);
  session.afterUnload = Held();
  return session;
}

RunRecord WholeRun::Run() {
  nextTick_ = kFirstTick;
  RunRecord record;
  record.push_back(PlaybackSetup("playback setup"));
  for (int variant = 0; variant < 3; ++variant) CodecSteps(variant, record);
  const uint8_t packed = VariantNumber(FormatVariant::Packed);
  DrawSequence("draw zyuv", &zyuvFormats_[packed], zyuvFrames_[packed], 0, true, record);
  DrawSequence("draw rgb full screen", &rgbFormat_, rgbPixels_, ICDRAW_FULLSCREEN, false, record);
  record.push_back(AboutBox());
  record.push_back({"settings file", ICERR_OK, windowsDirectory_.Read("system.ini"), {}});
  return record;
}

// DRV_CONFIGURE as the system's driver set-up sends it, on an open of its own.
StepOutcome WholeRun::PlaybackSetup(const std::string& name) {
  shown_.clear();
  vfw::DriverOpen* open = manager_.OpenDriver(manager_.Installed().front(), 0);
  const LRESULT result = manager_.SendDriverMessage(open, DRV_CONFIGURE, 0, 0);
  manager_.CloseDriver(open);
  return {name, result, shown_, {}};
}

// The Configure dialog choosing the variant, then a compression and a
// decompression sequence of two frames each on the same instance.
void WholeRun::CodecSteps(int variant, RunRecord& record) {
  const std::string name = kVariantNames[variant];
  vfw::Compressor* ic = Open(kVidc);
  if (ic == nullptr) {
    for (const char* step : {"configure ", "compress ", "decompress "})
      record.push_back({step + name, kOpenRefused, "", {}});
    return;
  }
  shown_.clear();
  variantToChoose_ = variant;
  const LRESULT configured = vfw::ICConfigure(ic, 0);
  record.push_back({"configure " + name, configured, shown_, {}});

  Chain compress;
  BITMAPINFOHEADER format{};
  std::vector<uint8_t> frames;
  compress.Then([&] { return vfw::ICCompressGetFormat(ic, &rgbFormat_, &format); });
  const auto frameBytes = static_cast<size_t>(vfw::ICCompressGetSize(ic, &rgbFormat_, &format));
  frames.assign(2 * (frameBytes + kSentinelTail), kSentinel);
  compress.Then([&] { return vfw::ICCompressBegin(ic, &rgbFormat_, &format); });
  for (size_t i = 0; i < 2; ++i) {
    DWORD ckid = 0, flags = 0;
    compress.Then([&] {
      return vfw::ICCompress(ic, 0, &format, frames.data() + i * (frameBytes + kSentinelTail), &rgbFormat_,
                             rgbPixels_.data(), &ckid, &flags, static_cast<LONG>(i), 0, 0, nullptr, nullptr);
    });
  }
  compress.Then([&] { return vfw::ICCompressEnd(ic); });
  record.push_back({"compress " + name,
                    compress.result,
                    "bits " + std::to_string(format.biBitCount) + ", " + Outputs(frames, frameBytes),
                    {}});

  Chain decompress;
  BITMAPINFOHEADER& input = zyuvFormats_[variant];
  BITMAPINFOHEADER rgb{};
  std::vector<uint8_t> bitmaps;
  decompress.Then([&] { return vfw::ICDecompressGetFormat(ic, &input, &rgb); });
  bitmaps.assign(2 * (rgb.biSizeImage + kSentinelTail), kSentinel);
  decompress.Then([&] { return vfw::ICDecompressBegin(ic, &input, &rgb); });
  for (size_t i = 0; i < 2; ++i) {
    decompress.Then([&] {
      return vfw::ICDecompress(ic, 0, &input, zyuvFrames_[variant].data(), &rgb,
                               bitmaps.data() + i * (rgb.biSizeImage + kSentinelTail));
    });
  }
  decompress.Then([&] { return vfw::ICDecompressEnd(ic); });
  record.push_back({"decompress " + name, decompress.result, Outputs(bitmaps, rgb.biSizeImage), {}});
  vfw::ICClose(ic);
}

// Begin, frames, the window hidden and shown again, a last frame, End.
void WholeRun::DrawSequence(const std::string& name, BITMAPINFOHEADER* format, std::vector<uint8_t>& data, DWORD flags,
                            bool setUpMeanwhile, RunRecord& record) {
  vfw::Compressor* ic = Open(kVids);
  if (ic == nullptr) {
    record.push_back({name, kOpenRefused, "", {}});
    if (setUpMeanwhile) record.push_back(PlaybackSetup("playback setup while drawing"));
    return;
  }
  const uint64_t wordsBefore = pc_->board.wordsReceived;
  const auto w = static_cast<int16_t>(format->biWidth);
  const auto h = static_cast<int16_t>(format->biHeight);
  auto frame = [&] { return vfw::ICDraw(ic, 0, format, data.data(), static_cast<DWORD>(data.size()), 0); };
  Chain draw;
  draw.Then([&] { return vfw::ICDrawBegin(ic, flags, 0, window_, 0, 10, 20, w, h, format, 0, 0, w, h, 1, 30); });
  draw.Then(frame);
  StepOutcome setUp;
  if (setUpMeanwhile) setUp = PlaybackSetup("playback setup while drawing");
  draw.Then(frame);
  draw.Then([&] { return vfw::ICDrawWindow(ic, &kHiddenWindow); });
  draw.Then([&] { return vfw::ICDrawWindow(ic, &kShownWindow); });
  draw.Then(frame);
  const std::string screen = ScreenHash(*pc_);
  draw.Then([&] { return vfw::ICDrawEnd(ic); });
  vfw::ICClose(ic);
  record.push_back({name, draw.result, "words " + std::to_string(pc_->board.wordsReceived - wordsBefore), screen});
  if (setUpMeanwhile) record.push_back(setUp);
}

StepOutcome WholeRun::AboutBox() {
  vfw::Compressor* ic = Open(kVidc);
  if (ic == nullptr) return {"about", kOpenRefused, "", {}};
  shown_.clear();
  const LRESULT result = vfw::ICAbout(ic, 0);
  vfw::ICClose(ic);
  return {"about", result, shown_, {}};
}

}  // namespace reliability
