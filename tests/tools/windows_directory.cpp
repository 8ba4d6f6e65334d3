// Every test of this program runs with a Windows directory of its own, so
// that the driver never reads or writes the user's system.ini.
#include <gtest/gtest.h>

#include "tests/support/temp_windows_directory.h"

namespace {

class PrivateWindowsDirectory : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(directory_.Make("vavirave-test-windows")); }
  void TearDown() override { directory_.Remove(); }

 private:
  test_support::TempWindowsDirectory directory_;
};

testing::Environment* const kPrivateWindowsDirectory = testing::AddGlobalTestEnvironment(new PrivateWindowsDirectory);

}  // namespace
