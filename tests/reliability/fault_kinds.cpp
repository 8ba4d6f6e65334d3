#include "tests/reliability/fault_kinds.h"

#include <memory>
#include <string_view>

#include "driver/overlay/overlay_window.h"
#include "driver/resources/vavirave_version.h"
#include "platform/common/local_heap.h"

namespace reliability {
namespace {

bool Is(const StepOutcome& outcome, std::string_view step) { return outcome.step.starts_with(step); }
bool IsDialog(const StepOutcome& o) { return Is(o, "playback setup") || Is(o, "configure"); }

const Documented kNothing = [](const StepOutcome&, const StepOutcome&) { return false; };

// The version resource is read into a global block at load; without it the
// version stays 0 for the module's life.
bool VersionUnread(const StepOutcome& clean, const StepOutcome& faulted) {
  if (!IsDialog(faulted) || faulted.result != clean.result) return false;
  std::string expected = clean.detail;
  const std::string version = std::string("Version ") + kVaviraveVersion;
  const size_t at = expected.find(version);
  if (at == std::string::npos) return false;
  expected.replace(at, version.size(), "Version 0.0.0.0");
  return faulted.detail == expected;
}

// Staging buffer: ICERR_MEMORY. Translation table: ICERR_BADFORMAT;
// intermediate buffer: ICERR_MEMORY. Upload table: ICERR_BADFORMAT.
bool GlobalBlockMissing(const StepOutcome& clean, const StepOutcome& faulted) {
  if (VersionUnread(clean, faulted)) return true;
  if (Is(faulted, "compress")) return faulted.result == ICERR_MEMORY;
  if (Is(faulted, "decompress")) return faulted.result == ICERR_BADFORMAT || faulted.result == ICERR_MEMORY;
  if (Is(faulted, "draw")) return faulted.result == ICERR_BADFORMAT;
  return false;
}

// What a dialog shows, with the local heap in use as `heap`.
std::string WithHeap(std::string detail, const std::string& heap) {
  const size_t at = detail.rfind(", heap ");
  return at == std::string::npos ? detail : detail.substr(0, at) + ", heap " + heap;
}

// The open fails (ICERR_MEMORY in the ICOPEN block), and with it every step
// on that instance; a Configure dialog that never ran saved nothing, and the
// dialog meant to run during a refused draw sequence finds no instance.
bool InstanceRefused(const StepOutcome& clean, const StepOutcome& faulted) {
  if (Is(faulted, "playback setup while drawing")) return faulted.detail == WithHeap(clean.detail, "0");
  return (faulted.result == kOpenRefused && faulted.detail.empty()) || Is(faulted, "settings file");
}

// No frame-buffer window: every call still succeeds, nothing reaches the
// board, and the overlay shows whatever its memory holds.
bool FramesNotUploaded(const StepOutcome& clean, const StepOutcome& faulted) {
  return Is(faulted, "draw") && faulted.result == clean.result && faulted.detail == "words 0";
}

// A call whose result is not tested: every draw call still succeeds and
// every frame reaches the board, but the screen lacks what the call would
// have done (the key painted, the overlay placed, shown or keyed).
bool ScreenLacksTheCall(const StepOutcome& clean, const StepOutcome& faulted) {
  return Is(faulted, "draw") && faulted.result == clean.result && faulted.detail == clean.detail;
}

// Function 1 failing: the probe shows the board-absent dialog and the
// overlay is given up (playbackMode 0, which the later Configure OK also
// stores); draws are refused with ICERR_BADFORMAT.
bool BoardUnusable(const StepOutcome& clean, const StepOutcome& faulted) {
  if (Is(faulted, "playback setup")) return faulted.result == clean.result && faulted.detail.starts_with("dialog 100 ");
  if (Is(faulted, "draw")) return faulted.result == ICERR_BADFORMAT;
  return Is(faulted, "settings file");
}

// The dialog shows what the zero-filled block holds in place of one of the
// board's resources; everything else of the dialog is as in the clean run.
Documented ResourceShownAsZero(int field, const char* zero) {
  return [field, zero](const StepOutcome& clean, const StepOutcome& faulted) {
    if (!Is(faulted, "playback setup") || faulted.result != clean.result) return false;
    std::string expected = clean.detail;
    size_t start = 0;
    for (int i = 0; i <= field; ++i) start = expected.find(", ", start) + 2;
    expected.replace(start, expected.find(", ", start) - start, zero);
    return faulted.detail == expected;
  };
}

Documented Either(Documented a, Documented b) {
  return
      [a, b](const StepOutcome& clean, const StepOutcome& faulted) { return a(clean, faulted) || b(clean, faulted); };
}

// Failed writes are not reported; the file keeps what it had, the values in
// memory stay as set (the compression steps show the variant chosen).
bool SettingsFileBehind(const StepOutcome&, const StepOutcome& faulted) { return Is(faulted, "settings file"); }

// A counter of calls with a failure armed at the n-th, for the hosted
// platform's own counters.
FaultKind Counted(std::string name, Documented first, Documented next, uint64_t (*count)(), void (*failAt)(uint64_t)) {
  auto start = std::make_shared<uint64_t>(0);
  return {std::move(name),
          std::move(first),
          std::move(next),
          {},
          [=](machine::Machine&, uint64_t n) {
            *start = count();
            failAt(n);
          },
          [=](machine::Machine&) {
            failAt(0);
            return count() - *start;
          }};
}

// The machine's failure switches count the calls they let through.
constexpr uint32_t kCountingPasses = 1u << 30;

FaultKind Switched(std::string name, Documented first, machine::LiveCounts mayStayHeld,
                   std::function<machine::FailureSwitch&(machine::Machine&)> which) {
  auto armed = std::make_shared<machine::FailureSwitch>();
  return {std::move(name),
          std::move(first),
          kNothing,
          mayStayHeld,
          [=](machine::Machine& m, uint64_t n) {
            *armed = n == 0 ? machine::FailureSwitch{kCountingPasses, 0}
                            : machine::FailureSwitch{static_cast<uint32_t>(n - 1), 1};
            which(m) = *armed;
          },
          [=](machine::Machine& m) {
            machine::FailureSwitch& now = which(m);
            const uint64_t calls = (armed->passes - now.passes) + (armed->failures - now.failures);
            now = {};
            return calls;
          }};
}

FaultKind Service(std::string name, machine::Service service, Documented first, machine::LiveCounts mayStayHeld = {}) {
  return Switched(
      std::move(name), std::move(first), mayStayHeld, [service](machine::Machine & m) -> auto& {
        return m.failures.services[static_cast<size_t>(service)];
      });
}

FaultKind Board(std::string name, uint16_t function, Documented first, machine::LiveCounts mayStayHeld = {}) {
  return Switched(
      std::move(name), std::move(first),
      mayStayHeld, [function](machine::Machine & m) -> auto& { return m.failures.boardFunctions[function]; });
}

}  // namespace

std::vector<FaultKind> MemoryFaults() {
  return {Counted("global allocation", GlobalBlockMissing, VersionUnread, hosted::GlobalAllocationCount,
                  hosted::FailGlobalAllocationAt),
          Counted("local allocation", InstanceRefused, kNothing, LocalAllocationCount, FailLocalAllocationAt)};
}

std::vector<FaultKind> MappedWindowFaults() {
  using machine::Service;
  return {reliability::Service("DPMI 0x0800 map physical address", Service::DpmiMapPhysicalAddress, FramesNotUploaded),
          reliability::Service("AllocSelector", Service::AllocSelector, FramesNotUploaded),
          reliability::Service("SetSelectorBase", Service::SetSelectorBase, FramesNotUploaded),
          reliability::Service("DPMI 0x0008 set segment limit", Service::DpmiSetSegmentLimit, FramesNotUploaded),
          // The system keeps a selector it refuses to free; the driver has
          // nothing left to free it with.
          reliability::Service("FreeSelector", Service::FreeSelector, kNothing, {.selectors = 1})};
}

std::vector<FaultKind> SegmentWindowFaults() {
  return {reliability::Service("DPMI 0x0002 segment to descriptor", machine::Service::DpmiSegmentToDescriptor,
                               FramesNotUploaded)};
}

std::vector<FaultKind> DisplayFaults() {
  using machine::Service;
  // Without a device context or the key brush the colour key is not
  // painted (or the key's value not learnt); no call reports it.
  return {reliability::Service("GetDC", Service::GetDC, ScreenLacksTheCall),
          reliability::Service("CreateSolidBrush", Service::CreateSolidBrush, ScreenLacksTheCall)};
}

std::vector<FaultKind> BoardFaults() {
  return {Board("board 1 open", kBoardOpen, BoardUnusable),
          // Geometry, function 14 and the key are sent again by later calls
          // of a run, so their failures leave no trace.
          Board("board 2 overlay geometry", kBoardOverlayGeometry, kNothing),
          // The board driver keeps a handle it refused to close.
          Board("board 3 close", kBoardClose, kNothing, {.boardHandles = 1}),
          Board("board 7 memory address", kBoardMemoryAddress,
                Either(ResourceShownAsZero(2, "0 Meg (0x000000)"), FramesNotUploaded)),
          Board("board 14", kBoardAfterDisplayOn, kNothing),
          Board("board 26 full screen", kBoardFullScreen, ScreenLacksTheCall),
          Board("board 30 colour key", kBoardColourKey, kNothing),
          Board("board 36 overlay display", kBoardOverlayDisplay, ScreenLacksTheCall),
          Board("board 51 interrupt number", kBoardInterruptNumber, ResourceShownAsZero(1, "0")),
          Board("board 74 resources", kBoardResources, Either(ResourceShownAsZero(0, "0x0"), BoardUnusable))};
}

// The platform counts profile writes down to the armed one without telling
// how far it got, so writes to a file of the test's own find that out.
constexpr uint64_t kProbeWrites = 64;

uint64_t ProbeWritesUntilFailure() {
  uint64_t writes = 0;
  while (writes < kProbeWrites &&
         WritePrivateProfileString("probe", "write", std::to_string(writes).c_str(), "probe.ini"))
    ++writes;
  return writes;
}

std::vector<FaultKind> SettingsFaults() {
  auto armedAt = std::make_shared<uint64_t>(0);
  return {{"profile write",
           SettingsFileBehind,
           kNothing,
           {},
           [=](machine::Machine&, uint64_t n) {
             *armedAt = n == 0 ? kProbeWrites : n;
             hosted::FailProfileWriteAt(*armedAt);
           },
           [=](machine::Machine&) {
             // A run repeats the counted one up to its failing write, so an
             // armed write within the count is reached; only counting probes.
             const uint64_t calls = *armedAt == kProbeWrites ? kProbeWrites - 1 - ProbeWritesUntilFailure() : *armedAt;
             hosted::FailProfileWriteAt(0);
             return calls;
           }}};
}

// The waits for the board give up and every call returns; the overlay the
// board library shows is untouched, so the run is the clean one. A hang
// counts as met when the driver gave up at least one wait.
std::vector<FaultKind> HungBoardFaults() {
  std::vector<FaultKind> kinds;
  for (const auto& [name, hang] :
       {std::pair{"board never completes a command", machine::BoardHang::CommandNeverCompletes},
        std::pair{"board never ready", machine::BoardHang::NeverReady}}) {
    kinds.push_back(
        {name,
         kNothing,
         kNothing,
         {},
         [hang](machine::Machine& m, uint64_t n) { m.board.hang = n == 0 ? machine::BoardHang::None : hang; },
         [](machine::Machine& m) {
           const bool hung = m.board.hang != machine::BoardHang::None;
           m.board.hang = machine::BoardHang::None;
           uint64_t statusReads = 0;
           for (const machine::TraceEvent& e : m.trace.events)
             statusReads += e.kind == machine::TraceKind::RegisterRead &&
                            (e.number == kRegisterCommand || e.number == kRegisterFormat);
           return !hung || statusReads >= uint64_t{kBoardStatusPolls} ? uint64_t{1} : uint64_t{0};
         }});
  }
  return kinds;
}

}  // namespace reliability
