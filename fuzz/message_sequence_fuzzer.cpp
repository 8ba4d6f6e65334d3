// A byte string read as a program of driver messages across up to four
// instances — opens, closes, begins, frames, ends, draws through the
// overlay of a simulated PC, settings changes through the Configure and
// Playback Setup dialogs (with other calls arriving while they are open),
// state and info queries, and armed allocation failures — run as a correct
// caller runs them, with the invariants of the instance records and of the
// module checked after every message. A kind is one row of kOps.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "codec/zyuv_formats.h"
#include "driver/module/module_image.h"
#include "driver/state/codec_instance.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzzed_system.h"
#include "machine/machine.h"
#include "platform/common/local_heap.h"
#include "platform/hosted/simulated_pc/machine_bridge.h"

namespace {

constexpr size_t kSlots = 4;
constexpr int kMaxOperations = 512;
constexpr int kMaxNestedOperations = 3;
constexpr int kVariantButtons = 201;
constexpr int kPlaybackButtons = 101;  // in the Playback Setup dialog with the board present
constexpr int kBoardPresentDialog = 300;
constexpr uint8_t kSentinel = 0x88;

LPARAM P(const void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

// A small picture shape from one operation's bytes.
struct Shape {
  int32_t width;
  int32_t height;
};
Shape TakeShape(FuzzReader& in) {
  return {static_cast<int32_t>(kPixelsPerGroup + in.Take<uint8_t>() % 61), 1 + in.Take<uint8_t>() % 24};
}

void FillPattern(std::vector<uint8_t>& bytes, uint8_t seed) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * (seed | 1u) + (i >> 4));
}

// What a correct caller holds for a compression sequence: the formats and
// the frame buffer as the driver stated them when the sequence began.
struct CompressCaller {
  HeaderBlock input{sizeof(BITMAPINFOHEADER) + 1024};
  HeaderBlock output{sizeof(BITMAPINFOHEADER)};
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> frame;
};

// The same for decompression: a well-formed frame of its variant and the
// bitmap as large as the driver proposed.
struct DecompressCaller {
  HeaderBlock input{sizeof(BITMAPINFOHEADER)};
  HeaderBlock output{sizeof(BITMAPINFOHEADER)};
  std::vector<uint8_t> frame;
  std::vector<uint8_t> picture;
};

// The same for drawing: the format given to DrawBegin (with room for a
// colour table) and a frame of exactly the size that format needs.
struct DrawCaller {
  HeaderBlock format{sizeof(BITMAPINFOHEADER) + 1024};
  std::vector<uint8_t> frame;
};

struct Slot {
  DWORD_PTR id = 0;  // 0 while the slot holds no open
  HDRVR handle = 0;
  bool inDialog = false;  // its own task is inside the Configure dialog
  std::optional<CompressCaller> compress;
  std::optional<DecompressCaller> decompress;
  std::optional<DrawCaller> draw;  // the format of its latest DrawBegin
};

class Program;
struct OpKind {
  const char* name;
  void (*run)(Program& program, Slot& slot, FuzzReader& in, int depth);
};

class Program {
 public:
  explicit Program(FuzzReader& in) : in_(in), pc_(Board()) {
    pc_.trace.enabled = false;  // nothing reads it, and it grows with every frame
    hosted::AttachMachine(&pc_);
    window_ = machine::AddWindow(pc_, {8, 8, 120, 80}, true);
    module_ = LoadedModule::Load(kVaviraveModule);
    if (!module_) Violation("the module entry refused the load");
    Send(0, 0, DRV_LOAD, 0, 0);
    Send(0, 0, DRV_ENABLE, 0, 0);
    hosted::SetDialogUser([this](hosted::DialogSession& dialog) { WorkDialog(dialog); });
  }
  ~Program() {
    for (Slot& slot : slots_)
      if (slot.id != 0) CloseSlot(slot);
    hosted::FailGlobalAllocationAt(0);
    Send(0, 0, DRV_DISABLE, 0, 0);
    Send(0, 0, DRV_FREE, 0, 0);
    module_.reset();
    hosted::SetDialogUser(nullptr);
    hosted::AttachMachine(nullptr);
    ExpectNoGlobalBlocks("a global block outlived the module");
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  void Run(int depth, int operations);

  LRESULT Send(DWORD_PTR id, HDRVR handle, UINT message, LPARAM lParam1, LPARAM lParam2) {
    return module_->DriverProc(id, handle, message, lParam1, lParam2);
  }
  LRESULT Send(const Slot& slot, UINT message, LPARAM lParam1, LPARAM lParam2) {
    return Send(slot.id, slot.handle, message, lParam1, lParam2);
  }

  // The record of an open slot, read in the module's own segment.
  template <typename Read>
  auto Inspect(Read read) {
    DataSegmentScope scope(module_->Segment());
    return read();
  }
  struct Counts {
    int compress, decompress, draw;
  };
  Counts CountsOf(const Slot& slot) {
    return Inspect([&] {
      const CodecInstance* instance = InstanceOf(slot.id);
      if (instance == nullptr) Violation("an open instance has no record");
      if (instance->compressActive < 0 || instance->decompressActive < 0 || instance->drawActive < 0)
        Violation("a sequence counter went negative");
      return Counts{instance->compressActive, instance->decompressActive, instance->drawActive};
    });
  }

  void OpenSlot(Slot& slot, DWORD type);
  void CloseSlot(Slot& slot);
  void CheckAll() {
    for (const Slot& slot : slots_)
      if (slot.id != 0) CountsOf(slot);
  }

  // What the user does in the next Configure dialog.
  struct DialogPlan {
    uint8_t choice = 0;
    bool ok = false;
    int nested = 0;  // operations other tasks run while it is open
    int depth = 0;
  } dialogPlan;

  HWND Window() const { return window_; }

 private:
  // A small screen: every input paints it afresh.
  static machine::MachineDescription Board() {
    machine::MachineDescription description;
    description.display.width = 160;
    description.display.height = 120;
    return description;
  }
  void WorkDialog(hosted::DialogSession& dialog);
  void ExpectModuleIdle();

  FuzzReader& in_;
  machine::Machine pc_;
  HWND window_ = 0;
  std::unique_ptr<LoadedModule> module_;
  std::array<Slot, kSlots> slots_{};
  HDRVR lastHandle_ = 0;
};

void Program::OpenSlot(Slot& slot, DWORD type) {
  const DWORD mode = type == mmioFOURCC('v', 'i', 'd', 's') ? ICMODE_DRAW : ICMODE_COMPRESS;
  ICOPEN open{sizeof(ICOPEN), type, mmioFOURCC('z', 'y', 'u', 'v'), ICVERSION, mode, 0};
  lastHandle_ = static_cast<HDRVR>(lastHandle_ + 1);
  // The tick count at the open is the instance's identity for the arbiter.
  hosted::SetTickCount(static_cast<DWORD>(1000 * lastHandle_));
  const LRESULT id = Send(0, lastHandle_, DRV_OPEN, 0, P(&open));
  if (id == 0) return;
  slot = Slot{};
  slot.id = static_cast<DWORD_PTR>(id);
  slot.handle = lastHandle_;
}

void Program::CloseSlot(Slot& slot) {
  Send(slot, DRV_CLOSE, 0, 0);
  slot = Slot{};
  bool anyOpen = false;
  for (const Slot& other : slots_) anyOpen = anyOpen || other.id != 0;
  if (!anyOpen) ExpectModuleIdle();
}

// With no instance left, nothing of any sequence may remain.
void Program::ExpectModuleIdle() {
  ExpectNoGlobalBlocks("a global block outlived the last close");
  Inspect([] {
    if (LocalHeapBytesInUse() != 0) Violation("the local heap is not empty after the last close");
    const DriverGlobals& g = Globals();
    if (g.compressBuffer != nullptr || g.decompressBuffer != nullptr || g.yuvToRgbTable != nullptr)
      Violation("a shared buffer is still held after the last close");
    return 0;
  });
  if (!(machine::CountLive(pc_) == machine::LiveCounts{}))
    Violation("a selector, brush, DC or board handle outlived the last close");
}

// The user picks a variant and confirms or cancels; meanwhile other tasks
// may call the driver, as they may while a dialog's loop runs.
void Program::WorkDialog(hosted::DialogSession& dialog) {
  const DialogPlan plan = dialogPlan;
  Run(plan.depth + 1, plan.nested);
  const bool playback = dialog.TemplateId() == kBoardPresentDialog;
  dialog.Click((playback ? kPlaybackButtons : kVariantButtons) + plan.choice % 3);
  dialog.Click(plan.ok ? IDOK : IDCANCEL);
}

// ---- The operations ----

Shape TakeRgbShape(FuzzReader& in, WORD& bitCount) {
  const Shape shape = TakeShape(in);
  constexpr WORD kDepths[] = {8, 16, 24};
  bitCount = kDepths[in.Take<uint8_t>() % 3];
  return shape;
}

// The caller's side of a new compression sequence: formats and sizes asked
// of the driver under the setting in force now. False when it refuses.
// A frame may begin a sequence by itself when none is open, and moves the
// count of open sequences no other way.
bool FrameKeptTheCount(int before, int after) { return after >= before && after <= before + (before == 0 ? 1 : 0); }

// An End with no sequence open is refused and changes nothing; any other
// is answered OK and undoes one Begin.
bool EndKeptTheCount(int before, LRESULT result, int after) {
  return before == 0 ? result == ICERR_ERROR && after == 0 : result == ICERR_OK && after == before - 1;
}

bool PrepareCompress(Program& program, Slot& slot, FuzzReader& in) {
  WORD bitCount = 0;
  const Shape shape = TakeRgbShape(in, bitCount);
  CompressCaller caller;
  BITMAPINFOHEADER& input = *caller.input.Header();
  FillPattern(caller.input.bytes, in.Take<uint8_t>());  // the colour table
  input = {sizeof(BITMAPINFOHEADER), shape.width, shape.height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
  const LRESULT formatBytes = program.Send(slot, ICM_COMPRESS_GET_FORMAT, P(&input), 0);
  if (formatBytes <= 0) return false;
  caller.output = HeaderBlock(static_cast<size_t>(formatBytes));
  if (program.Send(slot, ICM_COMPRESS_GET_FORMAT, P(&input), P(caller.output.Header())) != ICERR_OK) return false;
  const LRESULT frameBytes = program.Send(slot, ICM_COMPRESS_GET_SIZE, P(&input), P(caller.output.Header()));
  if (frameBytes <= 0) return false;
  caller.frame.assign(static_cast<size_t>(frameBytes), kSentinel);
  caller.pixels.resize(DibBytes(shape.width, shape.height, bitCount));
  FillPattern(caller.pixels, static_cast<uint8_t>(shape.width));
  slot.compress = std::move(caller);
  return true;
}

void CompressBegin(Program& program, Slot& slot, FuzzReader& in, int) {
  const Program::Counts before = program.CountsOf(slot);
  if (!slot.compress && !PrepareCompress(program, slot, in)) return;
  CompressCaller& caller = *slot.compress;
  const LRESULT result = program.Send(slot, ICM_COMPRESS_BEGIN, P(caller.input.Header()), P(caller.output.Header()));
  const int raised = program.CountsOf(slot).compress - before.compress;
  if (raised != (result == ICERR_BADFORMAT ? 0 : 1)) Violation("CompressBegin moved its counter wrongly");
  if (program.CountsOf(slot).compress == 0) slot.compress.reset();
}

void CompressFrame(Program& program, Slot& slot, FuzzReader& in, int) {
  const Program::Counts before = program.CountsOf(slot);
  if (before.compress == 0) slot.compress.reset();
  if (!slot.compress && !PrepareCompress(program, slot, in)) return;
  CompressCaller& caller = *slot.compress;
  DWORD ckid = 0;
  DWORD flags = 0;
  ICCOMPRESS frame{0,
                   caller.output.Header(),
                   caller.frame.data(),
                   caller.input.Header(),
                   caller.pixels.data(),
                   &ckid,
                   &flags,
                   0,
                   0,
                   0,
                   nullptr,
                   nullptr};
  const LRESULT result = program.Send(slot, ICM_COMPRESS, P(&frame), sizeof frame);
  const Program::Counts after = program.CountsOf(slot);
  if (!FrameKeptTheCount(before.compress, after.compress)) Violation("Compress moved its counter wrongly");
  if (result == ICERR_OK && caller.output.Header()->biSizeImage > caller.frame.size())
    Violation("a frame's stated size is more than the buffer the driver asked for");
  if (after.compress == 0) slot.compress.reset();
}

void CompressEnd(Program& program, Slot& slot, FuzzReader&, int) {
  const int before = program.CountsOf(slot).compress;
  const LRESULT result = program.Send(slot, ICM_COMPRESS_END, 0, 0);
  const int after = program.CountsOf(slot).compress;
  if (!EndKeptTheCount(before, result, after)) Violation("CompressEnd answered or counted wrongly");
  if (after == 0) slot.compress.reset();
}

bool PrepareDecompress(Program& program, Slot& slot, FuzzReader& in) {
  const Shape shape = TakeShape(in);
  const uint8_t kind = in.Take<uint8_t>();
  const FormatVariant variant = kAllVariants[kind % 3];
  const auto width = static_cast<uint16_t>(shape.width);
  const auto height = static_cast<uint16_t>(shape.height);
  DecompressCaller caller;
  caller.frame.resize(FrameBytesOccupied(variant, width, height));
  FillPattern(caller.frame, in.Take<uint8_t>());
  BITMAPINFOHEADER& input = *caller.input.Header();
  input = {sizeof(BITMAPINFOHEADER),
           shape.width,
           shape.height,
           1,
           BitCountOfVariant(variant),
           (kind & 4) ? kFourccZuda : kFourccZyuv,
           static_cast<DWORD>(caller.frame.size()),
           0,
           0,
           0,
           0};
  const LRESULT formatBytes = program.Send(slot, ICM_DECOMPRESS_GET_FORMAT, P(&input), 0);
  if (formatBytes <= 0) return false;
  caller.output = HeaderBlock(static_cast<size_t>(formatBytes));
  if (program.Send(slot, ICM_DECOMPRESS_GET_FORMAT, P(&input), P(caller.output.Header())) != ICERR_OK) return false;
  caller.picture.assign(caller.output.Header()->biSizeImage, kSentinel);
  slot.decompress = std::move(caller);
  return true;
}

void DecompressBegin(Program& program, Slot& slot, FuzzReader& in, int) {
  const Program::Counts before = program.CountsOf(slot);
  if (!slot.decompress && !PrepareDecompress(program, slot, in)) return;
  DecompressCaller& caller = *slot.decompress;
  const LRESULT result = program.Send(slot, ICM_DECOMPRESS_BEGIN, P(caller.input.Header()), P(caller.output.Header()));
  const int raised = program.CountsOf(slot).decompress - before.decompress;
  // A failed table allocation refuses with BADFORMAT after the count is raised.
  if (raised < 0 || raised > 1 || (result == ICERR_OK && raised != 1))
    Violation("DecompressBegin moved its counter wrongly");
  if (program.CountsOf(slot).decompress == 0) slot.decompress.reset();
}

void DecompressFrame(Program& program, Slot& slot, FuzzReader& in, int) {
  const Program::Counts before = program.CountsOf(slot);
  if (before.decompress == 0) slot.decompress.reset();
  if (!slot.decompress && !PrepareDecompress(program, slot, in)) return;
  DecompressCaller& caller = *slot.decompress;
  ICDECOMPRESS frame{0, caller.input.Header(), caller.frame.data(), caller.output.Header(), caller.picture.data(), 0};
  program.Send(slot, ICM_DECOMPRESS, P(&frame), sizeof frame);
  const Program::Counts after = program.CountsOf(slot);
  if (!FrameKeptTheCount(before.decompress, after.decompress)) Violation("Decompress moved its counter wrongly");
  if (after.decompress == 0) slot.decompress.reset();
}

void DecompressEnd(Program& program, Slot& slot, FuzzReader&, int) {
  const int before = program.CountsOf(slot).decompress;
  const LRESULT result = program.Send(slot, ICM_DECOMPRESS_END, 0, 0);
  const int after = program.CountsOf(slot).decompress;
  if (!EndKeptTheCount(before, result, after)) Violation("DecompressEnd answered or counted wrongly");
  if (after == 0) slot.decompress.reset();
}

// One dialog at a time: the nested calls come from other tasks.
bool PlanDialog(Program& program, FuzzReader& in, int depth) {
  const uint8_t how = in.Take<uint8_t>();
  if (depth > 0) return false;
  program.dialogPlan = {static_cast<uint8_t>(how & 3), (how & 4) != 0, (how >> 3) % (kMaxNestedOperations + 1), depth};
  return true;
}

void Configure(Program& program, Slot& slot, FuzzReader& in, int depth) {
  if (!PlanDialog(program, in, depth)) return;
  slot.inDialog = true;
  program.Send(slot, ICM_CONFIGURE, 0, 0);
  slot.inDialog = false;
}

// Playback Setup, as the system's driver set-up sends it on a
// configuration-only open (driver id 1), whatever the instances are doing.
void PlaybackSetup(Program& program, Slot& slot, FuzzReader& in, int depth) {
  if (!PlanDialog(program, in, depth)) return;
  program.Send(1, slot.handle, DRV_CONFIGURE, 0, 0);
}

// ---- Drawing ----

// A drawable format or one of its neighbours: the zyuv variants under
// either FourCC, and RGB at the depths a program draws.
DrawCaller TakeDrawFormat(FuzzReader& in) {
  const Shape shape = TakeShape(in);
  const uint8_t kind = in.Take<uint8_t>();
  DrawCaller caller;
  FillPattern(caller.format.bytes, kind);  // the colour table
  BITMAPINFOHEADER& format = *caller.format.Header();
  format = {sizeof(BITMAPINFOHEADER), shape.width, shape.height, 1, 0, BI_RGB, 0, 0, 0, 0, 0};
  constexpr WORD kDepths[] = {8, 16, 24, 32};
  const unsigned choice = kind % 7u;
  if (choice < 3) {
    const FormatVariant variant = kAllVariants[choice];
    format.biBitCount = BitCountOfVariant(variant);
    format.biCompression = (kind & 0x80) ? kFourccZuda : kFourccZyuv;
    caller.frame.resize(
        FrameBytesOccupied(variant, static_cast<uint16_t>(shape.width), static_cast<uint16_t>(shape.height)));
  } else {
    format.biBitCount = kDepths[choice - 3];
    caller.frame.resize(DibBytes(shape.width, shape.height, format.biBitCount));
  }
  format.biSizeImage = static_cast<DWORD>(caller.frame.size());
  FillPattern(caller.frame, in.Take<uint8_t>());
  return caller;
}

void DrawQueryOp(Program& program, Slot& slot, FuzzReader& in, int) {
  DrawCaller caller = TakeDrawFormat(in);
  program.Send(slot, ICM_DRAW_QUERY, P(caller.format.Header()), 0);
}

void DrawSuggestFormatOp(Program& program, Slot& slot, FuzzReader& in, int) {
  DrawCaller caller = TakeDrawFormat(in);
  ICDRAWSUGGEST suggest{caller.format.Header(), nullptr, 0, 0, 0, 0, 0};
  const LRESULT bytes = program.Send(slot, ICM_DRAW_SUGGESTFORMAT, P(&suggest), sizeof suggest);
  if (bytes <= 0 || static_cast<size_t>(bytes) > kLargestHeaderBlock) return;
  HeaderBlock suggested(static_cast<size_t>(bytes));
  suggest.lpbiSuggest = suggested.Header();
  program.Send(slot, ICM_DRAW_SUGGESTFORMAT, P(&suggest), sizeof suggest);
}

// A destination inside, across or outside the window, full screen or in
// it, or only asked about.
void DrawBeginOp(Program& program, Slot& slot, FuzzReader& in, int) {
  const int before = program.CountsOf(slot).draw;
  DrawCaller caller = TakeDrawFormat(in);
  const uint8_t flagBits = in.Take<uint8_t>();
  const DWORD flags = ((flagBits & 1) ? ICDRAW_QUERY : 0u) | ((flagBits & 2) ? ICDRAW_FULLSCREEN : 0u);
  const auto x = static_cast<int16_t>(in.Take<int8_t>());
  const auto y = static_cast<int16_t>(in.Take<int8_t>());
  const auto dx = static_cast<int16_t>(in.Take<uint8_t>());
  const auto dy = static_cast<int16_t>(in.Take<uint8_t>());
  BITMAPINFOHEADER* format = caller.format.Header();
  const auto w = static_cast<int16_t>(format->biWidth);
  const auto h = static_cast<int16_t>(format->biHeight);
  ICDRAWBEGIN begin{flags, 0, program.Window(), 0, x, y, dx, dy, format, 0, 0, w, h, 1, 30};
  const LRESULT result = program.Send(slot, ICM_DRAW_BEGIN, P(&begin), sizeof begin);
  const int raised = program.CountsOf(slot).draw - before;
  if (raised != (result == ICERR_OK && !(flags & ICDRAW_QUERY) ? 1 : 0))
    Violation("DrawBegin moved its counter wrongly");
  if (raised == 1) slot.draw = std::move(caller);
}

// A frame of the latest DrawBegin's format; without a sequence, one of a
// format of its own, which must be refused.
void DrawOp(Program& program, Slot& slot, FuzzReader& in, int) {
  const int before = program.CountsOf(slot).draw;
  const uint8_t flagBits = in.Take<uint8_t>();
  DrawCaller unbegun;
  if (!slot.draw) unbegun = TakeDrawFormat(in);
  DrawCaller& caller = slot.draw ? *slot.draw : unbegun;
  const DWORD flags = ((flagBits & 1) ? ICDRAW_HURRYUP : 0u) | ((flagBits & 2) ? ICDRAW_PREROLL : 0u) |
                      ((flagBits & 4) ? ICDRAW_UPDATE : 0u);
  ICDRAW frame{flags, caller.format.Header(), caller.frame.data(), static_cast<DWORD>(caller.frame.size()), 0};
  const LRESULT result = program.Send(slot, ICM_DRAW, P(&frame), sizeof frame);
  if (program.CountsOf(slot).draw != before) Violation("Draw moved its counter");
  if (before == 0 && result == ICERR_OK) Violation("a Draw with no sequence was answered OK");
}

void DrawEndOp(Program& program, Slot& slot, FuzzReader&, int) {
  const int before = program.CountsOf(slot).draw;
  const LRESULT result = program.Send(slot, ICM_DRAW_END, 0, 0);
  const int after = program.CountsOf(slot).draw;
  if (!EndKeptTheCount(before, result, after)) Violation("DrawEnd answered or counted wrongly");
  if (after == 0) slot.draw.reset();
}

// The window moved, resized or hidden (an empty rectangle).
void DrawWindowOp(Program& program, Slot& slot, FuzzReader& in, int) {
  const uint8_t how = in.Take<uint8_t>();
  const auto left = static_cast<int16_t>(in.Take<int8_t>());
  const auto top = static_cast<int16_t>(in.Take<int8_t>());
  RECT window{0, 0, 0, 0};
  if (how & 1) window = {left, top, static_cast<int16_t>(left + 1 + how), static_cast<int16_t>(top + 1 + (how >> 1))};
  program.Send(slot, ICM_DRAW_WINDOW, P(&window), sizeof window);
}

void DrawRealizeOp(Program& program, Slot& slot, FuzzReader& in, int) {
  program.Send(slot, ICM_DRAW_REALIZE, 0, in.Take<uint8_t>() & 1);
}

// State and information, with buffers exactly as large as the caller says.
void StateAndInfo(Program& program, Slot& slot, FuzzReader& in, int) {
  const uint8_t how = in.Take<uint8_t>();
  std::vector<uint8_t> buffer(how % 12 == 0 ? 0 : (how & 1 ? sizeof(ICINFO) : how % 12));
  void* data = buffer.empty() ? nullptr : buffer.data();
  const auto bytes = static_cast<LPARAM>(buffer.size());
  switch ((how >> 4) % 3) {
    case 0: program.Send(slot, ICM_GETSTATE, P(data), bytes); break;
    case 1: program.Send(slot, ICM_SETSTATE, P(data), bytes); break;
    default: program.Send(slot, ICM_GETINFO, P(data), bytes); break;
  }
}

// The next allocation of global memory (or one soon after) fails.
void FailAllocation(Program&, Slot&, FuzzReader& in, int) {
  hosted::FailGlobalAllocationAt(1 + in.Take<uint8_t>() % 4);
}

void Close(Program& program, Slot& slot, FuzzReader&, int) {
  if (!slot.inDialog) program.CloseSlot(slot);
}

constexpr OpKind kOps[] = {
    {"close", Close},
    {"compress begin", CompressBegin},
    {"compress frame", CompressFrame},
    {"compress end", CompressEnd},
    {"decompress begin", DecompressBegin},
    {"decompress frame", DecompressFrame},
    {"decompress end", DecompressEnd},
    {"configure", Configure},
    {"state and info", StateAndInfo},
    {"fail an allocation", FailAllocation},
    {"draw query", DrawQueryOp},
    {"draw begin", DrawBeginOp},
    {"draw", DrawOp},
    {"draw end", DrawEndOp},
    {"draw window", DrawWindowOp},
    {"draw realize", DrawRealizeOp},
    {"draw suggest format", DrawSuggestFormatOp},
    {"playback setup", PlaybackSetup},
};
constexpr size_t kOpCount = sizeof kOps / sizeof kOps[0];

// With VAVIRAVE_FUZZ_TRACE set, each operation is named on stderr as it
// runs, to read a crash's program.
void Trace(const char* name, size_t slot, int depth) {
  static const bool tracing = std::getenv("VAVIRAVE_FUZZ_TRACE") != nullptr;
  if (tracing) std::fprintf(stderr, "%*s%s %zu\n", 2 * depth, "", name, slot);
}

// Each operation: one byte of kind and slot, then what the kind reads. On a
// slot with no open, every kind opens it instead ('vidc', 'vids' or a type
// the driver refuses).
void Program::Run(int depth, int operations) {
  for (int done = 0; done < operations && !in_.Exhausted(); ++done) {
    const uint8_t code = in_.Take<uint8_t>();
    Slot& slot = slots_[code % kSlots];
    if (slot.id == 0) {
      constexpr DWORD kTypes[] = {mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('v', 'i', 'd', 's'),
                                  mmioFOURCC('a', 'u', 'd', 'c')};
      Trace("open", code % kSlots, depth);
      OpenSlot(slot, kTypes[(code / kSlots) % 3]);
    } else {
      const OpKind& op = kOps[(code / kSlots) % kOpCount];
      Trace(op.name, code % kSlots, depth);
      op.run(*this, slot, in_, depth);
    }
    CheckAll();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (PrepareFuzzedSystem(), true);
  (void)prepared;
  FuzzReader in({data, size});
  const uint8_t settings = in.Take<uint8_t>();
  UseCompressionSetting(settings, static_cast<uint8_t>((settings >> 2) % 3));
  Program program(in);
  program.Run(0, kMaxOperations);
  return 0;
}
