/*
 * Models the board as a register file with side effects plus a word stream. Data-port accesses act
 * on the register chosen by board.index: writes can start a command or latch the frame geometry,
 * and status reads advance the handshake. Window words fill the frame buffer at streamPosition,
 * which wraps at the end of each frame, provided the control register enables the window.
 */
#include "machine/board.h"

#include <algorithm>
#include <cstddef>

namespace machine {
namespace {

uint32_t RegisterPair(const Board& board, uint8_t low, uint8_t high) {
  return uint32_t{board.registers[low]} | uint32_t{board.registers[high]} << 8;
}

// The strobe takes the row length and height from registers 58 to 61. The
// stream restarts at the top-left; the stored picture is kept unless the
// geometry changed.
void LatchGeometry(Board& board) {
  // The registers hold each size minus one, so neither can be zero: low 0x7F with high 0x02 gives
  // 0x27F, or 639, hence 640.
  const uint32_t width4 = RegisterPair(board, kRegisterWidthLow, kRegisterWidthHigh) + 1;
  const uint32_t height = RegisterPair(board, kRegisterHeightLow, kRegisterHeightHigh) + 1;
  board.streamPosition = 0;
  if (width4 == board.width4 && height == board.height) return;
  board.width4 = width4;
  board.height = height;
  const size_t words = size_t{width4} * height;
  // Storage is capped while width4 and height keep the full size: 1024 by 1024 stores only the
  // first 524288 words.
  board.frameBuffer.assign(std::min(words, kBoardMemoryWords), 0);
}

void StartCommand(Board& board) {
  board.commandBusy = true;
  board.busyReadsLeft = board.statusLatency;
  // A new command withdraws the previous one's ready state, so the handshake starts over.
  board.readyPending = false;
  board.ready = false;
}

// Time is counted in reads, not clock ticks. With a latency of 2, two reads return busy and the
// third returns bit 7 clear and arms the ready countdown.
uint8_t ReadCommandStatus(Board& board) {
  if (board.commandBusy && board.hang != BoardHang::CommandNeverCompletes) {
    if (board.busyReadsLeft > 0) {
      --board.busyReadsLeft;
    } else {
      board.commandBusy = false;
      board.readyPending = board.hang != BoardHang::NeverReady;
      board.readyReadsLeft = board.statusLatency;
    }
  }
  return static_cast<uint8_t>((board.registers[kRegisterCommand] & ~kCommandStart) |
                              (board.commandBusy ? kCommandStart : 0));
}

// Counts down only after a command status read has seen completion; once set, ready holds until
// the next StartCommand.
uint8_t ReadFormatStatus(Board& board) {
  if (board.readyPending) {
    if (board.readyReadsLeft > 0) {
      --board.readyReadsLeft;
    } else {
      board.readyPending = false;
      board.ready = true;
    }
  }
  return static_cast<uint8_t>((board.registers[kRegisterFormat] & ~kFormatReady) | (board.ready ? kFormatReady : 0));
}

}  // namespace

Board MakeBoard(const BoardDescription& description) {
  Board board;
  board.statusLatency = description.statusLatency;
  // One word matches the default 1 by 1 geometry.
  board.frameBuffer.assign(1, 0);
  return board;
}

void WriteBoardData(Board& board, uint8_t value) {
  // Taken before the write because the strobe latches on its falling edge, from set to clear.
  const uint8_t before = board.registers[board.index];
  switch (board.index) {
    case kRegisterCommand:
      // Bit 7 belongs to the board once a command runs; writing it set starts one.
      board.registers[kRegisterCommand] = static_cast<uint8_t>(value & ~kCommandStart);
      if (value & kCommandStart) StartCommand(board);
      return;
    case kRegisterFormat: board.registers[kRegisterFormat] = static_cast<uint8_t>(value & ~kFormatReady); return;
    default:
      board.registers[board.index] = value;
      if (board.index == kRegisterStrobe && (before & kStrobe) && !(value & kStrobe)) LatchGeometry(board);
      return;
  }
}

uint8_t ReadBoardData(Board& board) {
  switch (board.index) {
    case kRegisterCommand: return ReadCommandStatus(board);
    case kRegisterFormat: return ReadFormatStatus(board);
    default: return board.registers[board.index];
  }
}

void ReceiveWindowWord(Board& board, uint16_t word) {
  ++board.wordsReceived;
  if (!(board.registers[kRegisterControl] & kControlWindowEnable)) {
    // A dropped word leaves streamPosition alone, so the picture does not shift.
    ++board.wordsDropped;
    return;
  }
  if (board.streamPosition < board.frameBuffer.size()) {
    board.frameBuffer[board.streamPosition] = word;
  } else {
    ++board.wordsOverflowed;
  }
  // The position advances even for words that were not stored, keeping frames aligned with the
  // stream.
  if (++board.streamPosition == size_t{board.width4} * board.height) {
    board.streamPosition = 0;
    ++board.framesCompleted;
  }
}

void ReceiveWindowWords(Board& board, const uint16_t* words, size_t count) {
  board.wordsReceived += count;
  if (!(board.registers[kRegisterControl] & kControlWindowEnable)) {
    board.wordsDropped += count;
    return;
  }
  const size_t frameWords = size_t{board.width4} * board.height;
  // Each pass handles one run within a frame: with 10-word frames, position 8 and count 5, it
  // takes 2 words, wraps, then takes 3.
  while (count > 0) {
    // Up to the end of the frame, where the stream wraps; a position already
    // past it (the geometry shrank) never wraps.
    const size_t run = board.streamPosition < frameWords ? std::min(count, frameWords - board.streamPosition) : count;
    const size_t room =
        board.streamPosition < board.frameBuffer.size() ? board.frameBuffer.size() - board.streamPosition : 0;
    const size_t stored = std::min(run, room);
    std::copy(words, words + stored, board.frameBuffer.begin() + static_cast<std::ptrdiff_t>(board.streamPosition));
    board.wordsOverflowed += run - stored;
    board.streamPosition += run;
    words += run;
    count -= run;
    if (board.streamPosition == frameWords) {
      board.streamPosition = 0;
      ++board.framesCompleted;
    }
  }
}

bool OverlayShown(const Board& board) {
  return board.overlay.displayOn && (board.registers[kRegisterOverlayMode] & kOverlayModeMask) == kOverlayModeShown;
}

}  // namespace machine
