// A whole working session with the driver, as the programs that use it go
// through it: set-up dialogs, compression in every variant, decompression,
// overlay drawing on the simulated PC, and an About box. Each step leaves an
// outcome that a run with an injected fault is compared against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "tests/support/temp_windows_directory.h"
#include "vfw/icm.h"

namespace reliability {

// The result of a step whose instance could not be opened.
constexpr LRESULT kOpenRefused = -1000;

struct StepOutcome {
  std::string step;    // "compress Packed", "draw rgb full screen", ...
  LRESULT result = 0;  // the first error the step's calls answered, else ICERR_OK
  std::string detail;  // what the step showed or produced
  std::string screen;  // draws: what the monitor showed at the last frame
  bool operator==(const StepOutcome&) const = default;
};
using RunRecord = std::vector<StepOutcome>;

// What is held once every sequence has ended; all zero in a sound run.
struct Holdings {
  size_t globalBlocks = 0;
  machine::LiveCounts machine;
  size_t machineFaults = 0;  // misuse of the PC the machine refused
  size_t foreignPorts = 0;   // accesses to ports other than the board's two
  bool operator==(const Holdings&) const = default;
};

// Everything a fault can disturb: two runs in one load of the module (the
// first with the fault armed, the next without) and what is held after each
// and after the unload.
struct Session {
  RunRecord first, next;
  Holdings afterFirst, afterNext, afterUnload;
};

// Hooks around the first run: `arm` once the PC exists and before the
// module loads, `disarm` right after the first run (it also says how many
// calls of its kind ran up to there).
struct Arming {
  std::function<void(machine::Machine&)> arm = [](machine::Machine&) {};
  std::function<void(machine::Machine&)> disarm = [](machine::Machine&) {};
};

class WholeRun {
 public:
  // A fresh Windows directory and the driver installed; `board` describes
  // the PC each session gets anew.
  explicit WholeRun(const machine::MachineDescription& board = {});
  ~WholeRun();
  WholeRun(const WholeRun&) = delete;
  WholeRun& operator=(const WholeRun&) = delete;

  Session RunSession(const Arming& arming = {});
  machine::Machine& Pc() { return *pc_; }
  const std::filesystem::path& WindowsDirectory() const { return windowsDirectory_.Path(); }

 private:
  RunRecord Run();
  StepOutcome PlaybackSetup(const std::string& name);
  void CodecSteps(int variant, RunRecord& record);
  // With `setUpMeanwhile`, the Playback Setup dialog is worked between
  // frames, as a user may while a video plays.
  void DrawSequence(const std::string& name, BITMAPINFOHEADER* format, std::vector<uint8_t>& data, DWORD flags,
                    bool setUpMeanwhile, RunRecord& record);
  StepOutcome AboutBox();
  vfw::Compressor* Open(DWORD type);
  Holdings Held();
  void PrepareFrames();

  machine::MachineDescription board_;
  test_support::TempWindowsDirectory windowsDirectory_;
  vfw::DriverManager manager_;
  std::unique_ptr<machine::Machine> pc_;
  HWND window_ = 0;
  DWORD nextTick_ = 0;
  int variantToChoose_ = 0;
  std::string shown_;  // what the last dialog or message box showed

  BITMAPINFOHEADER rgbFormat_{};
  std::vector<uint8_t> rgbPixels_;
  std::vector<uint8_t> zyuvFrames_[3];  // one frame of each variant, made once
  BITMAPINFOHEADER zyuvFormats_[3]{};
};

}  // namespace reliability
