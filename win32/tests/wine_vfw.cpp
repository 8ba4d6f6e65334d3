#include "win32/tests/wine_vfw.h"

#include "win32/tests/wine_check.h"

namespace {

// The first offset where two byte strings differ, or their common size when
// one is a prefix of the other; -1 when they are equal.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(common);
}

}  // namespace

std::string Describe(const FrameCase& c, int variant) { return std::string(c.name) + ", " + kVariantNames[variant]; }

void ExpectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                     const std::string& what) {
  const long at = FirstDifference(actual, expected);
  if (at < 0) return;
  Fail(what + ": " + std::to_string(actual.size()) + " bytes against " + std::to_string(expected.size()) +
       ", first difference at offset " + std::to_string(at));
}
