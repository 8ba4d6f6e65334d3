// Little-endian fields of the RIFF and DIB file formats appended to growing
// byte buffers; the loads and stores themselves are the shared ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_order.h"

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
