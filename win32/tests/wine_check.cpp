/*
 * Runs a group of tests in order and prints a result for each. Fail collects messages in one
 * shared string, which is cleared before each test and decides its result, so the totals count
 * tests, not single checks.
 */
#include "win32/tests/wine_check.h"

#include <cstdio>

namespace {

WineTestOptions options;
std::string failures;  // of the running test, a line each

}  // namespace

const WineTestOptions& Options() { return options; }

void Fail(const std::string& what) { failures += "    " + what + "\n"; }

int RunWineTests(const WineTest* tests, size_t count, const WineTestOptions& given) {
  options = given;
  int passed = 0;
  int failed = 0;
  for (size_t i = 0; i < count; ++i) {
    failures.clear();
    tests[i].run();
    std::printf("%s %s\n%s", failures.empty() ? "[  OK  ]" : "[FAILED]", tests[i].name, failures.c_str());
    std::fflush(stdout);
    (failures.empty() ? passed : failed) += 1;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
