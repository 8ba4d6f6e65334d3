// The overlay board's hardware: 256 indexed 8-bit registers behind its two
// ports, the status handshake the driver waits on, the frame buffer that the
// window's word stream fills, and the overlay state its driver library sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/board_interface.h"
#include "machine/geometry.h"
#include "machine/machine_description.h"

namespace machine {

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
  bool displayOn = false;   // function 36
  bool fullScreen = false;  // function 26 word 0: video without the key
  bool keySet = false;      // function 30 has been called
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
  uint64_t wordsReceived = 0;    // every word that reached the window
  uint64_t wordsDropped = 0;     // arrived while register 21 bit 5 was clear
  uint64_t wordsOverflowed = 0;  // fell beyond the board's memory
  uint64_t framesCompleted = 0;  // times the stream wrapped to the top-left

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
