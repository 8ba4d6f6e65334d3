#include "media/common/fresh_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Growing past the capacity takes new memory and makes it present: what
// the buffer held stays, the new bytes are zero, across page edges and for
// a picture's size; shrinking is a plain resize.
TEST(FreshMemory, ResizingKeepsWhatWasHeldAndZeroesWhatIsNew) {
  const struct {
    size_t held, size;
  } cases[] = {{0, 1}, {0, 6220800}, {100, 5000}, {4097, 3 * 4096 + 5}, {5000, 100}, {7, 7}};
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.held) + " to " + std::to_string(c.size);
    std::vector<uint8_t> bytes(c.held, 0xAB);
    ResizeBytes(bytes, c.size);
    ASSERT_EQ(bytes.size(), c.size) << name;
    const size_t kept = std::min(c.held, c.size);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(kept), [](uint8_t b) {
      return b == 0xAB;
    })) << name;
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<ptrdiff_t>(kept), bytes.end(), [](uint8_t b) {
      return b == 0;
    })) << name;
  }
}

}  // namespace
