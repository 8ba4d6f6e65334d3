// Output files hold exactly the bytes written, in order, whether they were
// gathered in the buffer or went out from the caller's memory.
#include <gtest/gtest.h>

#include <vector>

#include "media/common/file_io.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(OutputFileWrites, SmallAndFrameSizedWritesKeepTheirOrder) {
  test_support::TempFolder folder;
  const std::string path = folder.File("out.bin");
  std::vector<uint8_t> expected;
  {
    OutputFile file(path);
    uint8_t next = 0;
    // Around the buffer's 1 MB: pieces gathered, pieces written past it, and
    // a small piece pending before a large one.
    for (const size_t size : {size_t{3}, size_t{1} << 20, size_t{8}, (size_t{1} << 20) - 1, size_t{1},
                              (size_t{2} << 20) + 7, size_t{5}, (size_t{1} << 20) - 4}) {
      std::vector<uint8_t> piece(size);
      for (uint8_t& byte : piece) byte = next++;
      file.Write(piece);
      expected.insert(expected.end(), piece.begin(), piece.end());
      EXPECT_EQ(file.Position(), expected.size());
    }
    const std::vector<uint8_t> patch = {0xAA, 0xBB};
    file.WriteAt(1, patch);
    expected[1] = 0xAA, expected[2] = 0xBB;
    file.Commit();
  }
  EXPECT_EQ(ReadFileBytes(path), expected);
}

}  // namespace
