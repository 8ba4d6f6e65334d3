// Reads and writes past 2 and 4 GiB of a file in the WebAssembly build,
// whose pread and pwrite take the whole 64-bit offset only through
// web/wasm/file_offsets.js: Emscripten's own fail past 2 GiB and, past
// 4 GiB, would land on the bytes 4 GiB lower.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/avi/byte_source.h"
#include "media/common/file_io.h"
#include "media/common/little_endian.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

std::vector<uint8_t> Mark(uint64_t offset) {
  std::vector<uint8_t> bytes(8);
  StoreLe32(bytes.data(), static_cast<uint32_t>(offset));
  StoreLe32(bytes.data() + 4, static_cast<uint32_t>(offset >> 32));
  return bytes;
}

// A sparse file: 16 bytes of 0xAA at its start, and at each offset its own
// value, written by the writers' WriteAt and read back by the reader's
// FileSource.
TEST(FileOffsets, WritesAndReadsPastTwoAndFourGiBLandWhereTheySay) {
  const test_support::TempFolder folder("vavirave-offsets");
  const std::string path = folder.File("sparse.bin");
  const std::vector<uint64_t> offsets = {2 * kGiB + 5, 4 * kGiB + 7, 5 * kGiB + 3};
  {
    OutputFile out(path, OutputAccess::GoesBack);
    out.Write(std::vector<uint8_t>(16, 0xAA));
    for (const uint64_t offset : offsets) out.WriteAt(offset, Mark(offset));
    out.Commit();
  }
  const FileSource source(path);
  EXPECT_EQ(source.Size(), offsets.back() + 8);
  for (const uint64_t offset : offsets) {
    std::vector<uint8_t> bytes(8);
    source.Read(offset, bytes);
    EXPECT_EQ(bytes, Mark(offset)) << "at " << offset;
  }
  std::vector<uint8_t> start(16);
  source.Read(0, start);
  EXPECT_EQ(start, std::vector<uint8_t>(16, 0xAA)) << "a write past 4 GiB landed at its start";
}

}  // namespace
