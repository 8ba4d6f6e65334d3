// Every test of this program runs with a Windows directory of its own, so
// that the driver never reads or writes the user's system.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "hosted/hosted_system.h"

namespace {

class PrivateWindowsDirectory : public testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vavirave-test-windows-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    hosted::SetWindowsDirectory(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

 private:
  std::string directory_;
};

testing::Environment* const kPrivateWindowsDirectory = testing::AddGlobalTestEnvironment(new PrivateWindowsDirectory);

}  // namespace
