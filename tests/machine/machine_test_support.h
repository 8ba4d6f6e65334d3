// Drives the simulated machine the way the driver does: registers through
// the two board ports, the programming run with its status handshake, the
// window mapped through DPMI, and the overlay set up through the library.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace machine_test {

using namespace machine;

constexpr uint8_t kSentinel = 0x88;
// Bounded waits, as the driver will have them.
constexpr int kStatusPolls = 1000;

inline uint16_t Port(const Machine& m) { return m.description.board.port; }

inline void WriteRegister(Machine& m, uint8_t index, uint8_t value) {
  PortOut8(m, Port(m), index);
  PortOut8(m, static_cast<uint16_t>(Port(m) + 1), value);
}

inline uint8_t ReadRegister(Machine& m, uint8_t index) {
  PortOut8(m, Port(m), index);
  return PortIn8(m, static_cast<uint16_t>(Port(m) + 1));
}

inline void ChangeRegister(Machine& m, uint8_t index, uint8_t keep, uint8_t set) {
  WriteRegister(m, index, static_cast<uint8_t>((ReadRegister(m, index) & keep) | set));
}

inline bool WaitFor(Machine& m, uint8_t index, uint8_t bit, bool wanted) {
  for (int i = 0; i < kStatusPolls; ++i) {
    if (((ReadRegister(m, index) & bit) != 0) == wanted) return true;
  }
  return false;
}

// The register run of a first overlay programming: input format, chroma
// encoding, frame geometry, strobe, command and the two status waits; then
// the overlay let through and the window enabled. False if the board did not
// answer.
inline bool ProgramFrame(Machine& m, uint8_t format, bool signedChroma, uint16_t width4, uint16_t height) {
  ChangeRegister(m, 88, 0xFC, 0x01);
  ChangeRegister(m, 48, 0xFF, 0x80);
  ChangeRegister(m, 57, 0xFC, format);
  if (format == kFormatRgb) {
    ChangeRegister(m, 150, 0x46, 0);
  } else {
    ChangeRegister(m, 150, signedChroma ? 0xFF : 0x5E, signedChroma ? 0x19 : 0x18);
  }
  WriteRegister(m, 58, static_cast<uint8_t>(width4 - 1));
  WriteRegister(m, 59, static_cast<uint8_t>((width4 - 1) >> 8));
  WriteRegister(m, 60, static_cast<uint8_t>(height - 1));
  WriteRegister(m, 61, static_cast<uint8_t>((height - 1) >> 8));
  ChangeRegister(m, 48, 0x7F, 0);
  ChangeRegister(m, 151, 0x7F, 0);
  ChangeRegister(m, 151, 0xFF, 0x80);
  ChangeRegister(m, 151, 0x7F, 0);
  ChangeRegister(m, 56, 0xFF, 0x40);
  ChangeRegister(m, 56, 0xFF, 0x80);
  if (!WaitFor(m, 56, 0x80, false) || !WaitFor(m, 57, 0x80, true)) return false;
  ChangeRegister(m, 21, 0xFF, 0x20);
  return true;
}

// The frame-buffer window's selector, mapped as the driver maps it: above
// 1 MB through 0x0800, AllocSelector, SetSelectorBase and 0x0008; below
// through the real-mode segment. 0 on failure.
inline uint16_t MapWindow(Machine& m, uint16_t dataSegment = 0x0127) {
  const uint32_t address = m.description.board.memoryAddress;
  if (address < 0x100000) {
    const DpmiResult segment = DpmiSegmentToDescriptor(m, static_cast<uint16_t>(address >> 4));
    return segment.ok ? static_cast<uint16_t>(segment.value) : 0;
  }
  const DpmiResult linear = DpmiMapPhysicalAddress(m, address, 0x3FFF);
  if (!linear.ok) return 0;
  const uint16_t selector = AllocSelector(m, dataSegment);
  if (selector == 0) return 0;
  SetSelectorBase(m, selector, linear.value);
  DpmiSetSegmentLimit(m, selector, 0x3FFF);
  return selector;
}

inline uint32_t OpenBoard(Machine& m) {
  uint32_t handle = 0;
  return BoardDriverCall(m, 0, kBoardOpen, &handle) == kBoardOk ? handle : 0;
}

inline void CallWord(Machine& m, uint32_t handle, uint16_t function, uint16_t word) {
  BoardDriverCall(m, handle, function, &word);
}

// The library calls of a first programming: geometry, key, display on, 14.
inline void ShowOverlay(Machine& m, uint32_t handle, Rect source, Rect screen, uint32_t key) {
  OverlayGeometry geometry{15, {}, {}, source, screen};
  BoardDriverCall(m, handle, kBoardOverlayGeometry, &geometry);
  ColourKeyBlock block = MakeColourKeyBlock(key);
  BoardDriverCall(m, handle, kBoardColourKey, &block);
  CallWord(m, handle, kBoardOverlayDisplay, 1);
  CallWord(m, handle, kBoardAfterDisplayOn, 0);
}

inline void Stream(Machine& m, uint16_t selector, const std::vector<uint16_t>& words) {
  WriteWindowWords(m, selector, 0, words.data(), words.size());
}

}  // namespace machine_test
