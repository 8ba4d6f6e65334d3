// Little-endian fields of the RIFF and DIB file formats, read from and
// written to byte buffers without alignment assumptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint16_t LoadLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int.
inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint64_t LoadLe64(const uint8_t* p) {
  return uint64_t{LoadLe32(p)} | uint64_t{LoadLe32(p + 4)} << 32;
}

inline void StoreLe16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// 0x12345678 is stored as 78 56 34 12, whatever the byte order of the machine.
inline void StoreLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The low half goes first, matching LoadLe64.
inline void StoreLe64(uint8_t* p, uint64_t value) {
  StoreLe32(p, static_cast<uint32_t>(value));
  StoreLe32(p + 4, static_cast<uint32_t>(value >> 32));
}

// The address is computed after the resize, which may move the buffer; pointers into `out` taken
// earlier may no longer be valid.
inline void AppendLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.resize(out.size() + 2);
  StoreLe16(out.data() + out.size() - 2, value);
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 4);
  StoreLe32(out.data() + out.size() - 4, value);
}

inline void AppendLe64(std::vector<uint8_t>& out, uint64_t value) {
  out.resize(out.size() + 8);
  StoreLe64(out.data() + out.size() - 8, value);
}
