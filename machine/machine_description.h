// What simulated PC to build: whether the overlay board is fitted and how it
// is jumpered, and the display's mode and size. Tests fill the record; the
// tool reads it from a [machine] section or from options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

enum class DisplayMode : uint8_t {
  Palette4,  // 16 colours, 4 planes of 1 bit
  Palette8,  // 256-colour palette
  Rgb555,
  Rgb565,
  Rgb664,
  Rgb24,
  Rgb32,
};

struct BoardDescription {
  bool present = true;
  uint16_t port = 0x2AD;  // index port; the data port is port + 1
  uint8_t interrupt = 10;
  uint32_t memoryAddress = 0xE00000;  // physical address of the 16 KB frame-buffer window
  // Status reads the board answers "busy" before a command completes, and
  // again before it reports ready: a driver that does not wait sees it.
  uint32_t statusLatency = 2;
};

struct DisplayDescription {
  DisplayMode mode = DisplayMode::Palette8;
  int16_t width = 640;
  int16_t height = 480;
  // Some 5-5-5 display drivers return the unused top bit set from ColorInfo.
  bool colourInfoSetsBit15 = false;
};

struct MachineDescription {
  BoardDescription board;
  DisplayDescription display;
};

// One option, as a [machine] line or a command-line option gives it:
//   board = present | absent       port = 0x2AD        interrupt = 10
//   memory = 0xE00000 | 14M | 0xD0000                  latency = 2
//   display = 4 | 8 | 555 | 565 | 664 | 24 | 32        screen = 640x480
// Returns false and says why in error, leaving description as it was.
bool ApplyMachineOption(MachineDescription& description, std::string_view key, std::string_view value,
                        std::string& error);

// Applies every key = value line of the [machine] section of an
// initialisation-file text; other sections and ';' comments are skipped.
// An error names its line.
bool ParseMachineSection(std::string_view text, MachineDescription& description, std::string& error);

}  // namespace machine
