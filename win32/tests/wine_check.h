// A small harness for the test program that runs under Wine: named tests,
// failures that name their case, and the closing line "N passed, N failed".
#pragma once

#include <string>

struct WineTest {
  const char* name;
  void (*run)();
};

// What the runner script hands to the program.
struct WineTestOptions {
  std::string referenceFile;  // written by the hosted build
  std::string workFolder;     // where tests may write files
  int variant = 2;            // the zyuv variant of a test that codes one
};
const WineTestOptions& Options();

// Marks the running test failed and says why.
void Fail(const std::string& what);

template <typename Actual, typename Expected>
bool ExpectEq(const Actual& actual, const Expected& expected, const std::string& what) {
  if (actual == expected) return true;
  Fail(what + ": got " + std::to_string(actual) + ", expected " + std::to_string(expected));
  return false;
}
inline bool ExpectTrue(bool condition, const std::string& what) {
  if (!condition) Fail(what);
  return condition;
}

// Runs the tests of a group; the exit status is 0 when all passed.
int RunWineTests(const WineTest* tests, size_t count, const WineTestOptions& options);
