// The overlay board's hardware: 256 indexed 8-bit registers behind its two
// ports, the status handshake the driver waits on, the frame buffer that the
// window's word stream fills, and the overlay state its driver library sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/geometry.h"
#include "machine/machine_description.h"

namespace machine {

// Registers whose bits the board itself acts on. Every other register, and
// every other bit, only keeps what was written.
constexpr uint8_t kRegisterControl = 21;     // bit 5: the window accepts words
constexpr uint8_t kRegisterCommand = 56;     // bit 7: command, busy until the board clears it
constexpr uint8_t kRegisterFormat = 57;      // bits 0-1: input format; bit 7: ready (read-only)
constexpr uint8_t kRegisterWidthLow = 58;    // 58, 59: row length in words - 1
constexpr uint8_t kRegisterWidthHigh = 59;
constexpr uint8_t kRegisterHeightLow = 60;   // 60, 61: rows - 1
constexpr uint8_t kRegisterHeightHigh = 61;
constexpr uint8_t kRegisterOverlayMode = 88; // bits 0-1: 01 lets the overlay show
constexpr uint8_t kRegisterChroma = 150;     // bit 0: chroma is two's complement, else offset by 128
constexpr uint8_t kRegisterStrobe = 151;     // bit 7 falling: latch the frame geometry

constexpr uint8_t kControlWindowEnable = 0x20;
constexpr uint8_t kCommandBusy = 0x80;
constexpr uint8_t kFormatMask = 0x03;
constexpr uint8_t kFormatYuv = 0;
constexpr uint8_t kFormatRgb = 1;
constexpr uint8_t kFormatReady = 0x80;
constexpr uint8_t kOverlayModeMask = 0x03;
constexpr uint8_t kOverlayModeShown = 0x01;
constexpr uint8_t kChromaSigned = 0x01;
constexpr uint8_t kStrobeBit = 0x80;

// The board carries 1 MB of video memory: rows beyond it are not stored.
constexpr size_t kBoardMemoryWords = 512 * 1024;
// The frame-buffer window: 16 KB at the jumpered physical address.
constexpr uint32_t kBoardWindowBytes = 0x4000;

enum class BoardHang : uint8_t {
  None,
  CommandNeverCompletes,  // bit 7 of register 56 stays set
  NeverReady,             // register 56 clears, bit 7 of register 57 never sets
};

// What the board driver library has told the board about its overlay.
struct OverlayState {
  bool displayOn = false;  // function 36
  bool fullScreen = false; // function 26 word 0: video without the key
  bool keySet = false;     // function 30 has been called
  uint32_t key = 0;
  uint16_t afterDisplayOn = 0;
  Rect frameRectA;
  Rect frameRectB;
  Rect sourceRect;
  Rect screenRect;
};

struct Board {
  std::array<uint8_t, 256> registers{};
  uint8_t index = 0;  // last value written to the index port

  // Status handshake of registers 56 and 57.
  BoardHang hang = BoardHang::None;
  uint32_t statusLatency = 2;
  bool commandBusy = false;
  uint32_t busyReadsLeft = 0;
  bool readyPending = false;
  uint32_t readyReadsLeft = 0;
  bool ready = false;

  // Frame buffer: geometry latched at the strobe, filled by the stream.
  uint32_t width4 = 1;  // 1 to 65536
  uint32_t height = 1;
  std::vector<uint16_t> frameBuffer;  // width4 * height words, within the board's memory
  size_t streamPosition = 0;
  uint64_t wordsReceived = 0;   // every word that reached the window
  uint64_t wordsDropped = 0;    // arrived while register 21 bit 5 was clear
  uint64_t wordsOverflowed = 0; // fell beyond the board's memory
  uint64_t framesCompleted = 0; // times the stream wrapped to the top-left

  OverlayState overlay;
};

Board MakeBoard(const BoardDescription& description);

// The data port (index port + 1).
void WriteBoardData(Board& board, uint8_t value);
uint8_t ReadBoardData(Board& board);

// One word of the window's stream, placed at the next frame-buffer position.
void ReceiveWindowWord(Board& board, uint16_t word);
// count words of the stream at once, as count calls of ReceiveWindowWord.
void ReceiveWindowWords(Board& board, const uint16_t* words, size_t count);

// The board shows video: the library switched the display on and the
// registers let the overlay through.
bool OverlayShown(const Board& board);

}  // namespace machine
